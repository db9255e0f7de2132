#pragma once
// Read-only zip archives over libzip, from a file or from bytes held by the
// reader. Not part of the public interface.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace Engine::detail {

class ZipReader {
public:
    /// Opens `path`; null with the reason in `error` when it is not a
    /// readable zip archive.
    static std::unique_ptr<ZipReader> Open(const std::filesystem::path& path, std::string& error);
    /// Opens zip bytes (kept by the reader).
    static std::unique_ptr<ZipReader> Open(std::vector<uint8_t> bytes, std::string& error);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool Contains(const std::string& entry) const;
    /// Every entry name in archive order.
    std::vector<std::string> Names() const;
    /// The uncompressed bytes of `entry`; nothing, with the reason in
    /// `error`, when it is missing, larger than `maxBytes` or unreadable
    /// (for example a damaged archive).
    std::optional<std::vector<uint8_t>> Read(const std::string& entry, std::uint64_t maxBytes, std::string& error) const;

private:
    ZipReader() = default;
    std::vector<uint8_t> bytes_;  // the archive, when opened from bytes
    zip* archive_ = nullptr;
};

} // namespace Engine::detail
