// IOUtils: path composition, queries and listings.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "lite/core/TimeUtils.h"
#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Utils {

using Logger::Log;

namespace {

// On Windows a root name or a root directory alone is enough, so "C:x" and "\x" both count as
// absolute. Elsewhere just a leading '/' counts, and "C:\x" is relative.
bool isAbsolute(std::string_view path) {
#ifdef _WIN32
    return fs::path(path).has_root_directory() || fs::path(path).has_root_name();
#else
    return !path.empty() && path.front() == '/';
#endif
}

bool endsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == IOUtils::DirectorySeparatorChar);
}

// The nanoseconds count forward from tv_sec even before 1970: -1 s with 500,000,000 ns gives -1000
// + 500 = -500 ms.
std::int64_t millisOf(const struct statx_timestamp& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Server-adjusted Unix seconds of a file or directory time, -1 when `name`
// is empty or not of the wanted kind.
std::int64_t entryTime(const std::string& name, bool directory, bool creation) {
    if (name.empty()) return -1;
    struct statx stx {};
    // The mask is a request; stx_mask tells afterwards which fields the file system filled in,
    // which is why the birth time is tested before use.
    const unsigned mask = STATX_TYPE | STATX_MTIME | STATX_CTIME | STATX_BTIME;
    // statx follows symbolic links here, so a link yields the times of its target.
    if (::statx(AT_FDCWD, name.c_str(), AT_STATX_SYNC_AS_STAT, mask, &stx) != 0) return -1;
    // Asking for a directory's time with a file's name, or the reverse, counts as missing.
    if (S_ISDIR(stx.stx_mode) != directory) return -1;
    std::int64_t ms = millisOf(stx.stx_mtime);
    if (creation) {
        // Without a birth time the older of change and write time stands in.
        ms = (stx.stx_mask & STATX_BTIME) ? millisOf(stx.stx_btime) : std::min(ms, millisOf(stx.stx_ctime));
    }
    return TimeUtils::GetTimeStamp(TimeUtils::MSTimeStamp2UTC(ms));
}

// Splits one directory level into files and directories, without descending; with a null `dirs`
// the subdirectories are dropped. An error ends the listing without an exception, so an unreadable
// directory adds nothing.
void listEntries(const fs::path& dir, std::vector<fs::directory_entry>& files, std::vector<fs::directory_entry>* dirs) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        // is_directory follows links, so a link to a directory lands in `dirs`. An entry whose
        // kind cannot be read, such as a broken link, counts as a file.
        if (it->is_directory(kindError)) {
            if (dirs) dirs->push_back(*it);
        } else {
            files.push_back(*it);
        }
    }
}

// Examines the link itself, not its target. The recursive listings use it to stay out of linked
// directories, where a link to a parent would make them run in circles.
bool isLink(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_symlink(ec);
}

// Adds all matches of a level before going deeper: with a/x and b present, "a" and "b" come before
// "a/x" (siblings in listing order). The pattern filters the results, not the descent, so matches
// below a directory that does not match are found too.
void findDirs(std::vector<std::string>& out, const fs::path& dir, bool recursive, std::string_view pattern) {
    std::vector<fs::directory_entry> files, dirs;
    listEntries(dir, files, &dirs);
    for (const auto& d : dirs)
        if (detail::MatchesWildcard(d.path().filename().string(), pattern)) out.push_back(d.path().string());
    if (!recursive) return;
    for (const auto& d : dirs)
        if (!isLink(d)) findDirs(out, d.path(), true, pattern);
}

} // namespace

std::string IOUtils::Paths(std::span<const std::string> paths) {
    std::string joined;
    for (const std::string& element : paths) {
        if (element.empty()) continue;
        // An absolute element starts over: {"a", "/b", "c"} gives "/b/c". The first non-empty
        // element is taken as it is, without a separator in front.
        if (isAbsolute(element) || joined.empty()) {
            joined = element;
        } else {
            // Adds no second separator: "a/" and "b" give "a/b".
            if (!endsWithSeparator(joined)) joined += DirectorySeparatorChar;
            joined += element;
        }
    }
#ifdef _WIN32
    std::replace(joined.begin(), joined.end(), '/', '\\');
#else
    std::replace(joined.begin(), joined.end(), '\\', '/');
#endif
    return joined;
}

// Nothing is resolved: "../x" keeps its dots behind the working directory. current_path() is
// called first and throws when it fails, even if `path` is absolute.
std::string IOUtils::FullPath(std::string_view path) {
    const std::string cwd = fs::current_path().string();
    if (path.empty()) return cwd;
    if (isAbsolute(path)) return Paths({std::string(path)});
    return Paths({cwd, std::string(path)});
}

bool IOUtils::ExistFile(const std::string& filename) {
    if (filename.empty()) return false;
    // The full name is built just for the log; the check itself uses the name as given.
    if (Log::DebugEnabled()) Log::Debug("[Exist] " + detail::FullName(filename));
    return detail::IsFile(filename);
}

bool IOUtils::ExistDir(const std::string& path) {
    if (path.empty()) return false;
    if (Log::DebugEnabled()) Log::Debug("[Exist] " + detail::FullName(path));
    return detail::IsDir(path);
}

std::int64_t IOUtils::FileSize(const std::string& filename) {
    if (!detail::IsFile(filename)) return -1;
    std::error_code ec;
    const auto size = fs::file_size(filename, ec);
    // The error code covers a file that disappears between the check and the size query, which
    // also gives -1.
    return ec ? -1 : static_cast<std::int64_t>(size);
}

// The flags are `directory`, then `creation`; the four queries differ in nothing else.
std::int64_t IOUtils::FileCreateTime(const std::string& filename) { return entryTime(filename, false, true); }
std::int64_t IOUtils::FileModifyTime(const std::string& filename) { return entryTime(filename, false, false); }
std::int64_t IOUtils::DirCreateTime(const std::string& dir) { return entryTime(dir, true, true); }
std::int64_t IOUtils::DirModifyTime(const std::string& dir) { return entryTime(dir, true, false); }

std::vector<std::string> IOUtils::FindFiles(const std::string& path, bool recursive, std::string_view pattern) {
    std::vector<std::string> files;
    FindFiles(files, path, recursive, pattern);
    return files;
}

// Appends without clearing, so the recursion and repeated calls gather into one list.
void IOUtils::FindFiles(std::vector<std::string>& files, const std::string& path, bool recursive,
                        std::string_view pattern) {
    if (path.empty() || !detail::IsDir(path)) return;
    std::vector<fs::directory_entry> entries, dirs;
    // Starting from the full name makes the results full names, since the iterator puts the
    // directory in front of each entry. Without `recursive` no directories are collected and the
    // last loop has nothing to do.
    listEntries(detail::FullName(path), entries, recursive ? &dirs : nullptr);
    for (const auto& f : entries)
        if (detail::MatchesWildcard(f.path().filename().string(), pattern)) files.push_back(f.path().string());
    // Subdirectory names are not matched: "*.txt" still finds "sub/a.txt".
    for (const auto& d : dirs)
        if (!isLink(d)) FindFiles(files, d.path().string(), true, pattern);
}

std::optional<std::vector<std::string>> IOUtils::FindDirs(const std::string& path, bool recursive,
                                                          std::string_view pattern) {
    // None means there is no such directory, while an existing one without matches gives an empty
    // list.
    if (path.empty() || !detail::IsDir(path)) return std::nullopt;
    std::vector<std::string> dirs;
    findDirs(dirs, detail::FullName(path), recursive, pattern);
    return dirs;
}

} // namespace Tech::Vesk::Utils
