/*
 * Sends a response body to a file through POSIX calls or to a memory buffer. Prepare measures what
 * a resumed request already holds, the first Write picks the destination through open, and later
 * writes keep that choice whatever status they pass. Finish closes the descriptor and reports a
 * late write error, while the destructor closes one that is still open and stays silent.
 */
#include "engine/internal/DownloadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace Engine::detail {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw std::runtime_error(what + " '" + path + "': " + std::strerror(error));
}

/// The first byte position of "bytes FIRST-LAST/SIZE", or -1 when the text
/// has another form.
int64_t rangeFirst(std::string_view range) {
    if (!range.starts_with("bytes ")) return -1;
    range.remove_prefix(6);
    uint64_t first = 0;
    const auto [end, error] = std::from_chars(range.data(), range.data() + range.size(), first);
    if (error != std::errc() || end == range.data() || end == range.data() + range.size() || *end != '-') return -1;
    return static_cast<int64_t>(first);
}

bool isSuccess(long status) { return status == 0 || (status >= 200 && status < 300); }

} // namespace

DownloadFile::~DownloadFile() {
    if (fd_ >= 0) ::close(fd_);
}

void DownloadFile::Prepare() {
    rangeStart_ = 0;
    if (!resume_) return;
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) rangeStart_ = static_cast<uint64_t>(info.st_size);
}

void DownloadFile::open(long status, const std::string& contentRange) {
    decided_ = true;
    toFile_ = isSuccess(status);
    if (!toFile_) return;
    bool append = false;
    if (status == 206 && rangeStart_ > 0) {
        const int64_t first = rangeFirst(contentRange);
        // Checked before the file is opened, so an answer starting at another byte leaves the
        // partial file as it was.
        if (first != static_cast<int64_t>(rangeStart_))
            throw std::runtime_error("The server answered the range from byte " + std::to_string(rangeStart_) + " of '" +
                                     path_ + "' with '" + contentRange + "'");
        append = true;
    }
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
    if (fd_ < 0) fail("Cannot write", path_, errno);
    resumed_ = append ? rangeStart_ : 0;
}

DownloadFile::Took DownloadFile::Write(long status, const std::string& contentRange, const char* bytes, std::size_t size,
                                       std::vector<uint8_t>& memory) {
    if (!decided_) open(status, contentRange);
    if (!toFile_) {
        // The min keeps the unsigned subtraction from wrapping when memory already exceeds the
        // limit. With 65000 bytes held, 536 fit, so a chunk of 1000 is clipped to 536 and still
        // reported as Memory.
        const std::size_t room = kErrorBodyBytes - std::min(kErrorBodyBytes, memory.size());
        const std::size_t kept = std::min(room, size);
        memory.insert(memory.end(), reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + kept);
        return kept > 0 ? Took::Memory : Took::Dropped;
    }
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken and
        // repeats an interrupted call.
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("Cannot write", path_, errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return Took::File;
}

void DownloadFile::Finish(long status, bool success) {
    if (success && !decided_) open(status, {});
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared before closing, so the destructor cannot close the same number again when the
    // failure below throws.
    fd_ = -1;
    if (::close(fd) != 0 && success) fail("Cannot write", path_, errno);
}

} // namespace Engine::detail
