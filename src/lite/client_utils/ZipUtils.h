#pragma once
// ZipUtils: building and updating zip archives in memory or in a file
// through an editing callback, reading and changing entries of an open
// archive, and unpacking a whole archive into a directory.
//
//   auto bytes = ZipUtils::Create([](ZipArchive* zip) {
//       ZipUtils::Add(zip, "conf/a.json", std::string_view("{}"));
//   });
//   ZipUtils::Unzip(bytes, "out");
//
// Entries are deflate-compressed and named with "/" as the separator. The
// entry operations do nothing for a null archive or an empty entry name.
// Unpacking never overwrites a file and never writes outside the target
// directory: names with a ".." part, absolute names and symbolic-link
// entries make it fail, as does a symbolic link inside the target on the
// way to an entry. Debug lines are written only while debug logging is
// enabled. No shared state; an archive belongs to one thread at a time.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lite/client_utils/ZipArchive.h"

namespace Tech::Vesk::Utils {

/// Static zip archive helpers.
class ZipUtils {
public:
    /// Edits an open archive; the pointer is never null.
    using EditCallback = std::function<void(ZipArchive* zip)>;

    /// Size of the buffer that Move copies an entry's content through, bytes.
    static constexpr std::size_t COPY_BUFFER_SIZE = 10240;

    /// Opens an update-mode archive over a copy of `data` (a new archive for
    /// none), runs `callback` (its exception is logged), closes the archive
    /// and returns the bytes of the resulting zip file. Data that is not a
    /// zip file throws VeskException, and so does damaged data whose edited
    /// form would no longer open ("Cannot write zip data : ...").
    static std::vector<std::uint8_t> Create(const std::optional<std::vector<std::uint8_t>>& data,
                                            const EditCallback& callback);
    /// Create(none, callback): a new archive.
    static std::vector<std::uint8_t> Create(const EditCallback& callback);
    /// Opens or creates the file as an update-mode archive (its directory is
    /// created when missing), runs `callback` and writes the changes to the
    /// file. A file that is not a zip file throws VeskException.
    static void Create(const std::string& filename, const EditCallback& callback);

    /// Extracts every entry of the zip file into `targetPath` (created when
    /// missing); an error is logged when the file is missing. A refused or
    /// failing entry throws (VeskException, or the file system's error); the
    /// entries before it stay on disk.
    static void Unzip(const std::string& filename, const std::string& targetPath);
    /// Extracts every entry of in-memory zip bytes into `targetPath`; an
    /// error is logged for none or empty bytes.
    static void Unzip(const std::optional<std::vector<std::uint8_t>>& data, const std::string& targetPath);

    /// Whether an entry with the full name `path` exists.
    static bool HasEntry(ZipArchive* zip, std::string_view path);
    /// The entry's uncompressed bytes; none when there is no such entry. A
    /// read failure throws VeskException.
    static std::optional<std::vector<std::uint8_t>> ReadBin(ZipArchive* zip, std::string_view path);
    /// The entry's content as text: UTF-8, or the encoding that a UTF-8,
    /// UTF-16 or UTF-32 byte order mark names (the mark removed); none when
    /// there is no such entry.
    static std::optional<std::string> ReadText(ZipArchive* zip, std::string_view path);
    /// The file names (after the last "/"; "" for a directory entry) of all
    /// entries in archive order; none for a null archive.
    static std::optional<std::vector<std::string>> GetFiles(ZipArchive* zip);

    /// Writes `data` as entry `path`, replacing an existing one.
    static void Add(ZipArchive* zip, std::string_view path, std::span<const std::uint8_t> data);
    /// Writes the UTF-8 bytes of `text` (no byte order mark) as entry `path`.
    static void Add(ZipArchive* zip, std::string_view path, std::string_view text);
    /// As the text form; a null `text` does nothing.
    static void Add(ZipArchive* zip, std::string_view path, const char* text);
    /// Stores the file `filename` (read now) as entry `path`, replacing an existing one.
    static void AddFile(ZipArchive* zip, std::string_view path, const std::string& filename);
    /// Stores every file below `dir` as an entry named `prefix` + its path
    /// relative to `dir` with "/" separators.
    static void AddDir(ZipArchive* zip, const std::string& dir, std::string_view prefix);
    /// Removes entry `path` when it exists.
    static void Delete(ZipArchive* zip, std::string_view path);
    /// Renames entry `src` to `dst`: `dst` is removed first, then written
    /// with the content of `src` as a new entry, and `src` is removed.
    static void Move(ZipArchive* zip, std::string_view src, std::string_view dst);

private:
    static void runCallback(ZipArchive* zip, const EditCallback& callback, const std::string& errorText);
    static void close(ZipArchive& zip);
    static void extract(ZipArchive& zip, const std::string& targetPath);
    static bool addBytes(ZipArchive* zip, std::string_view path, std::vector<std::uint8_t> data);
};

} // namespace Tech::Vesk::Utils
