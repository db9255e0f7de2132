#pragma once
// FileManager: where the bootstrap reads its files from. A relative name is
// looked up in three roots, in this order of precedence:
//   1. the writable data folder (where downloaded updates land),
//   2. the map cache below it ("map/"),
//   3. the read-only application package (its streaming-assets folder: a
//      folder, or "jar:file://<apk>!/assets" for a package archive).
// The first two are tested for the file's existence; the package is read
// without a test, through the engine's web requests (a missing entry reads
// as nothing). Also MD5 digests in lower-case hex. A singleton of the
// bootstrap's lifecycle; main thread only. Package reads block the calling
// thread until they end.

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/bootstrap/Singleton.h"

namespace Tech::Vesk::Bootstrap {

class FileManager : public Singleton<FileManager> {
public:
    /// The folder of the map cache below the data folder.
    static constexpr std::string_view MapCacheDir = "map";

    FileManager();

    const std::string& GetReadOnlyPath() const { return read_only_path_; }
    const std::string& GetWriteablePath() const { return writeable_path_; }
    const std::string& GetMapCachePath() const { return map_cache_path_; }

    /// The bundle's downloaded copy, else its copy in the map cache, else
    /// its package path (not tested for existence).
    std::string GetBundleFullPath(std::string_view bundleName) const;
    /// The full path that ReadAllText and ReadAllBytes read for `path`.
    std::string GetFullPath(std::string_view path) const;

    /// The text of the first root that has `path`; "" when the package has
    /// no such file either (or it cannot be read: warning logged).
    std::string ReadAllText(std::string_view path);
    /// The bytes of the first root that has `path`; none when the package
    /// has no such file either (or it cannot be read: error logged).
    std::optional<std::vector<uint8_t>> ReadAllBytes(std::string_view path);
    /// A package read of a full path or URL: its text, or "" after the
    /// warning "Read text <path> error".
    std::string ReadAllTextByFullPath(const std::string& path);
    /// A package read of a full path or URL: its bytes, or none after the
    /// error "Read bytes <path> error".
    std::optional<std::vector<uint8_t>> ReadAllBytesByFullPath(const std::string& path);

    /// MD5 of the file's content as FormatBytes; a missing or unreadable
    /// file throws std::runtime_error.
    static std::string GetFileMD5(const std::string& path);
    static std::string GetBytesMD5(std::span<const uint8_t> bytes);
    /// Rewinds `stream` to its start, then the MD5 of what it holds.
    static std::string GetStreamMD5(std::istream& stream);
    /// Two lower-case hex digits per byte.
    static std::string FormatBytes(std::span<const uint8_t> bytes);

protected:
    /// Computes the bundle paths.
    void OnInit() override;
    void OnDestroy() override {}

private:
    std::string read_only_path_;
    std::string writeable_path_;
    std::string map_cache_path_;
    std::string assetbundle_read_only_path_;
    std::string assetbundle_writeable_path_;
    std::string assetbundle_map_cache_path_;
};

} // namespace Tech::Vesk::Bootstrap
