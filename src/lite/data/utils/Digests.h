#pragma once
// Digests of byte streams fed piece by piece, for data too large to hold at
// once (files are read in chunks). The one-shot forms are DataUtils::Crc32
// and DataUtils::Sha256; these give the same values for the same bytes.
//
//   Crc32Stream crc;
//   Sha256Stream sha;
//   for (auto chunk : chunks) { crc.Update(chunk); sha.Update(chunk); }
//   uint32_t c = crc.Value();          // 0 only when nothing was fed
//   std::string id = sha.Finish();     // 64 lower-case hex digits
//
// A stream object belongs to one thread at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct evp_md_ctx_st;

namespace Tech::Vesk::Utils {

/// The zlib CRC-32 (reflected 0xEDB88320, initial and final complement) of
/// everything fed so far, under DataUtils::Crc32's rules.
class Crc32Stream {
public:
    /// The raw CRC-32 of `data` continued from the raw CRC `crc` of the bytes
    /// before it (0 for none): the same chaining as zlib's crc32().
    static std::uint32_t Update(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept;

    /// Feeds the next bytes.
    void Update(std::span<const std::uint8_t> data) noexcept;
    /// 0 while no byte has been fed; otherwise the CRC, reported as 1 when it
    /// comes out as 0, so 0 always means "no data".
    std::uint32_t Value() const noexcept;
    /// Bytes fed so far.
    std::uint64_t Size() const noexcept { return size_; }

private:
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;
};

/// SHA-256 of everything fed since construction or the last Finish.
class Sha256Stream {
public:
    /// Throws std::runtime_error when the digest cannot be set up.
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    /// Feeds the next bytes.
    void Update(std::span<const std::uint8_t> data);
    /// The digest as 64 lower-case hex digits; the stream then starts over.
    std::string Finish();

private:
    struct Free {
        void operator()(evp_md_ctx_st* ctx) const noexcept;
    };
    std::unique_ptr<evp_md_ctx_st, Free> ctx_;
};

} // namespace Tech::Vesk::Utils
