#pragma once
// Where a request's body goes when it is downloaded into a file
// (WebRequest::SetDownloadFile). Not part of the public interface.
//
// The sink decides what to do with the body when its first byte arrives,
// from the response's status: a 206 answer to the request's range continues
// the file, any other 2xx answer replaces its content, and an error answer
// (3xx and above) leaves the file alone, its body kept in memory (clipped)
// for the error text.

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::detail {

class DownloadFile {
public:
    /// Bytes of an error answer's body kept in memory; the rest is dropped.
    static constexpr std::size_t kErrorBodyBytes = 64 * 1024;

    DownloadFile(std::string path, bool resume) : path_(std::move(path)), resume_(resume) {}
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    const std::string& path() const noexcept { return path_; }
    /// The bytes the file held when the request was sent (0 unless resuming):
    /// the start of the range asked for.
    uint64_t rangeStart() const noexcept { return rangeStart_; }
    /// Measures the file before the request is sent; 0 for a missing file.
    void Prepare();

    /// Whether the first byte has come, so the answer's headers are no longer read.
    bool decided() const noexcept { return decided_; }
    /// What happened to the bytes of one write.
    enum class Took { File, Memory, Dropped };
    /// Takes bytes of the body of a response with `status` and the header
    /// "Content-Range" (empty for none). A 2xx status (or 0, a local read)
    /// writes them to the file, anything else keeps them in `memory` up to
    /// the limit. Throws std::runtime_error naming the file when it cannot
    /// be written or a 206 answer does not continue it.
    Took Write(long status, const std::string& contentRange, const char* bytes, std::size_t size,
               std::vector<uint8_t>& memory);
    /// Closes the file; after a successful 2xx answer whose body was empty,
    /// creates or empties it first. Throws std::runtime_error as Write does.
    void Finish(long status, bool success);
    /// The bytes of the file the answer continued (206): rangeStart, else 0.
    uint64_t resumedBytes() const noexcept { return resumed_; }

private:
    void open(long status, const std::string& contentRange);

    std::string path_;
    bool resume_;
    uint64_t rangeStart_ = 0;
    uint64_t resumed_ = 0;
    int fd_ = -1;
    bool decided_ = false;  // the first byte has come: to the file or to memory
    bool toFile_ = false;
};

} // namespace Engine::detail
