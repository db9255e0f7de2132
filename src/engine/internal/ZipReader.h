#pragma once
// Read-only zip archives over libzip, from a file or from bytes held by the
// reader: whole entries for bundles and package files, and entries in pieces
// for the local reads of "jar:" URLs. Not part of the public interface.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct zip;
struct zip_file;
struct zip_stat;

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

    /// One entry read in pieces; it must not outlive its reader.
    class Entry {
    public:
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        /// The uncompressed size the archive states (0 when it states none).
        std::uint64_t size() const noexcept { return size_; }
        /// Reads the next bytes into `into`: how many, fewer than asked only
        /// where the entry ends (`ended()` is then true). None, with the
        /// reason in `error`, for damaged data: the checksum is tested when
        /// the end is read, so a damaged entry never reads as whole.
        std::optional<std::size_t> Read(std::span<uint8_t> into, std::string& error);
        bool ended() const noexcept { return ended_; }

    private:
        friend class ZipReader;
        Entry(zip_file* file, std::uint64_t size) : file_(file), size_(size) {}
        zip_file* file_;
        std::uint64_t size_;
        bool ended_ = false;
    };

    /// `entry` opened for reading; null, with libzip's reason in `error`,
    /// when it cannot be (Contains tells a missing entry apart).
    std::unique_ptr<Entry> OpenEntry(const std::string& entry, std::string& error) const;

    /// The uncompressed bytes of `entry`; nothing, with the reason in
    /// `error`, when it is missing, larger than `maxBytes` or unreadable
    /// (for example a damaged archive).
    std::optional<std::vector<uint8_t>> Read(const std::string& entry, std::uint64_t maxBytes, std::string& error) const;

private:
    ZipReader() = default;
    // The bytes of the entry described by `stat`, through libzip or, for a
    // deflated one, libdeflate; the checksum is tested by Read.
    std::optional<std::vector<uint8_t>> extract(const std::string& entry, std::string& error) const;
    std::optional<std::vector<uint8_t>> inflate(const zip_stat& stat, const std::string& entry,
                                                std::string& error) const;
    std::vector<uint8_t> bytes_;  // the archive, when opened from bytes
    zip* archive_ = nullptr;
};

} // namespace Engine::detail
