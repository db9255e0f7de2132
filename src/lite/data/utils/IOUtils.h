#pragma once
// IOUtils: the framework's file-system facade. Path composition, existence,
// size and time queries, whole-file reads and writes, directory creation,
// deletion, listing, copying and moving, and object serialisation.
//
// Mutating steps are retried up to three times (pauses of 100 ms, then
// 1000 ms, on the calling thread). Failures are logged and answered with
// false or none, except where an operation says it lets the error through.
// Whole-file writes and copies replace their target atomically: a failure
// or a crash leaves either the old or the new content, never a short file.
// A file name without a directory part lies in the working directory.
// Debug lines are only built while debug logging is enabled. Times are
// server-adjusted Unix seconds (TimeUtils::GetTimeStamp), -1 for missing.
// No state but BOM; concurrent calls on different files are independent.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Utils {

/// Static file-system facade.
class IOUtils {
public:
    /// The UTF-8 byte order mark EF BB BF.
    static constexpr std::array<std::uint8_t, 3> BOM{0xEF, 0xBB, 0xBF};
    /// The platform's directory separator.
#ifdef _WIN32
    static constexpr char DirectorySeparatorChar = '\\';
#else
    static constexpr char DirectorySeparatorChar = '/';
#endif
    /// Accepts or rejects a full path in CopyDir; null accepts everything.
    using PathRule = std::function<bool(const std::string& fullPath)>;

    // Paths and queries.

    /// Joins the elements with the separator (an absolute element discards
    /// those before it, an empty one is skipped), then turns every separator
    /// into the platform's one: Paths({"a", "b\\c"}) gives "a/b/c".
    static std::string Paths(std::span<const std::string> paths);
    static std::string Paths(std::initializer_list<std::string> paths) {
        return Paths(std::span<const std::string>(paths.begin(), paths.size()));
    }
    /// Empty: the working directory; absolute: Paths of it alone; relative:
    /// Paths of the working directory and `path`.
    static std::string FullPath(std::string_view path);
    /// Whether a file (anything but a directory) of that name exists; debug "[Exist] " + full name.
    static bool ExistFile(const std::string& filename);
    /// Whether a directory of that name exists; false for ""; debug "[Exist] " + full name.
    static bool ExistDir(const std::string& path);
    /// The file's length in bytes, -1 when no such file exists.
    static std::int64_t FileSize(const std::string& filename);
    /// Creation time (the older of change and write time where the file
    /// system keeps no birth time); -1 for "" or a missing file.
    static std::int64_t FileCreateTime(const std::string& filename);
    /// Last write time; -1 for "" or a missing file.
    static std::int64_t FileModifyTime(const std::string& filename);
    /// Creation time of a directory; -1 for "" or a missing directory.
    static std::int64_t DirCreateTime(const std::string& dir);
    /// Last write time of a directory; -1 for "" or a missing directory.
    static std::int64_t DirModifyTime(const std::string& dir);
    /// Full names of the files whose names match `pattern` ("*" any run,
    /// "?" one character), in listing order, each directory's files before
    /// those of its subdirectories (all of them, depth first, when
    /// `recursive`); empty when `path` is not a directory. Symbolic links to
    /// directories are listed but not descended into.
    static std::vector<std::string> FindFiles(const std::string& path, bool recursive, std::string_view pattern);
    /// The same, appended to `files`.
    static void FindFiles(std::vector<std::string>& files, const std::string& path, bool recursive,
                          std::string_view pattern);
    /// Full names of the subdirectories whose names match `pattern`, of the
    /// whole tree when `recursive` (each directory before its own
    /// subdirectories); none when `path` is not a directory.
    static std::optional<std::vector<std::string>> FindDirs(const std::string& path, bool recursive,
                                                            std::string_view pattern);

    // Reading and writing.

    /// The whole file as UTF-8 text without a leading UTF-8 byte order mark;
    /// with `bom` a UTF-16 or UTF-32 mark selects that encoding. Debug
    /// "[read] " + name; none after "Read text file error : " + name (also
    /// for a missing file).
    static std::optional<std::string> ReadTextFile(const std::string& filename, bool bom);
    /// All bytes of the file, none when it does not exist; debug "[read] " +
    /// full name. An error while opening or reading is thrown to the caller.
    static std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& filename);
    /// Hands the file's bytes to `sink` front to back in pieces of at most
    /// `chunkSize` bytes (one buffer, reused), so memory stays at one chunk
    /// whatever the file's size; none when the file does not exist, else the
    /// number of bytes read. Debug "[read] " + full name. An error while
    /// opening or reading is thrown to the caller, as by ReadFile.
    using ChunkSink = std::function<void(std::span<const std::uint8_t> chunk)>;
    static std::optional<std::uint64_t> ReadFileChunks(const std::string& filename, std::size_t chunkSize,
                                                       const ChunkSink& sink);
    /// Creates the directory (false when that fails), then replaces the file
    /// atomically with the UTF-8 text, preceded by EF BB BF when `bom`, flushed
    /// to the device. Debug "[write] <name>, <n> characters" (UTF-16 units);
    /// false after "Write text file error : " + name.
    static bool WriteTextFile(const std::string& filename, std::string_view text, bool bom);
    /// As WriteTextFile with the bytes as they are. Debug "[write] <name>, <n>
    /// bytes"; false after "Write file error : " + name.
    static bool WriteFile(const std::string& filename, std::span<const std::uint8_t> data);
    /// Writes `graph` to the file as JSON text (directory created when
    /// missing, file replaced atomically). Debug "[SErialize] " + name.
    /// Errors are thrown to the caller. Objects reach it through their
    /// nlohmann::json conversions (to_json), e.g. SerializeMethod(f, myList).
    static void SerializeMethod(const std::string& filename, const nlohmann::json& graph);
    /// The JSON graph written by SerializeMethod, none when the file does not
    /// exist; debug "[Reserialize] " + full name. Errors are thrown to the caller.
    static std::optional<nlohmann::json> ReserializeMethod(const std::string& filename);

    // Directories, copies and moves.

    /// Creates the directory with all missing parents; false for "", true at
    /// once when it exists. Debug "[Create] " + full name; false after "Create dir error".
    static bool CreateDir(const std::string& path);
    /// Deletes the directory with its contents; true for "" or a missing one.
    /// Debug "[Delete] " + full name; false after "Delete directory error : " + full name.
    static bool DeleteDir(const std::string& path);
    /// Deletes the file; true when it does not exist. Debug "[Delete] " +
    /// full name; false after "Delete file error : " + full name.
    static bool DeleteFile(const std::string& filename);
    /// Copies the file, creating the target's directory; an existing target
    /// is replaced (atomically) only with `overwrite`. False after "Cannot
    /// find src file : " + source or "Copy file error". Debug "[Copy] " +
    /// source + " => " + target.
    static bool CopyFile(const std::string& srcFile, const std::string& dstFile, bool overwrite);
    /// Moves the file, creating the target's directory; with `overwrite` an
    /// existing target is deleted first, without it the move fails. False
    /// after "Cannot find src file : " + source or "Move file error". Debug
    /// "[Move] " + source + " => " + target.
    static bool MoveFile(const std::string& srcFile, const std::string& dstFile, bool overwrite);
    /// Moves the directory in one attempt, creating the target's parent; with
    /// `overwrite` an existing target is deleted first, without it the move
    /// fails. False after "Cannot find src path : " + source or "Move path
    /// error, <source> => <target>, error : <message>". Debug "[Move] " +
    /// source + " => " + target.
    static bool MoveDir(const std::string& srcPath, const std::string& dstPath, bool overwrite);
    /// Copies the files of `source` matching `pattern` ("*" for "") whose full
    /// paths `rule` accepts into `target` (created when missing), always
    /// overwriting, then, when `recursive`, every accepted subdirectory the
    /// same way. A missing source logs "Cannot find source path : " + full
    /// name. A copy error is thrown to the caller; otherwise true.
    static bool CopyDir(const std::string& source, const std::string& target, bool recursive,
                        std::string_view pattern, const PathRule& rule = nullptr);

private:
    static void copyDir(const std::string& source, const std::string& target, bool recursive,
                        std::string_view pattern, const PathRule& rule, const std::string& rootTarget);
    static bool writeBytes(const std::string& filename, std::span<const std::uint8_t> prefix,
                           std::span<const std::uint8_t> data, const char* errorText);
};

} // namespace Tech::Vesk::Utils
