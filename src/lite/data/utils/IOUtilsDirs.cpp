// IOUtils: directory creation and deletion, copies and moves.
#include <filesystem>

#include "lite/core/Exception.h"
#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IORetry.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Utils {

using Logger::Log;

bool IOUtils::CreateDir(const std::string& path) {
    if (path.empty()) return false;
    // An existing directory returns before the debug line, so "[Create]" is logged just for
    // directories that were missing.
    if (detail::IsDir(path)) return true;
    if (Log::DebugEnabled()) Log::Debug("[Create] " + detail::FullName(path));
    try {
        // The check after creation runs inside the task, so a file in the way also goes through
        // the three attempts before it is reported.
        detail::try3([&] {
            fs::create_directories(path);
            // A file in the way is not a directory that exists.
            if (!detail::IsDir(path)) detail::ThrowError("Cannot create directory", path, ENOTDIR);
        });
        return true;
    } catch (...) {
        Log::Error("Create dir error", std::current_exception());
        return false;
    }
}

bool IOUtils::DeleteDir(const std::string& path) {
    // A path that is not a directory counts as already deleted, so a file of that name is left
    // alone and the answer is still true.
    if (path.empty() || !detail::IsDir(path)) return true;
    const std::string full = detail::FullName(path);
    if (Log::DebugEnabled()) Log::Debug("[Delete] " + full);
    try {
        // remove_all does not treat a missing path as an error, so a retry after a partly finished
        // deletion just removes what is left.
        detail::try3([&] { fs::remove_all(path); });
        return true;
    } catch (...) {
        Log::Error("Delete directory error : " + full, std::current_exception());
        return false;
    }
}

bool IOUtils::DeleteFile(const std::string& filename) {
    if (filename.empty() || !detail::IsFile(filename)) return true;
    const std::string full = detail::FullName(filename);
    if (Log::DebugEnabled()) Log::Debug("[Delete] " + full);
    try {
        // remove() reports a file that has vanished since the check by its return value, not by an
        // exception, so this still ends in true.
        detail::try3([&] { fs::remove(filename); });
        return true;
    } catch (...) {
        Log::Error("Delete file error : " + full, std::current_exception());
        return false;
    }
}

bool IOUtils::CopyFile(const std::string& srcFile, const std::string& dstFile, bool overwrite) {
    if (srcFile.empty() || !detail::IsFile(srcFile)) {
        Log::Error("Cannot find src file : " + srcFile);
        return false;
    }
    // CreateDir turns down an empty path, so DirectoryOf has to name a directory even for a bare
    // file name. When creation fails, CreateDir has already logged the reason and nothing more is
    // logged here.
    if (!CreateDir(detail::DirectoryOf(dstFile).string())) return false;
    if (Log::DebugEnabled()) Log::Debug("[Copy] " + srcFile + " => " + dstFile);
    try {
        // With `overwrite` false an existing target makes the task fail, and that failure is
        // retried like any other before "Copy file error" is logged.
        detail::try3([&] { detail::CopyFileAtomically(srcFile, dstFile, overwrite); });
        return true;
    } catch (...) {
        Log::Error("Copy file error", std::current_exception());
        return false;
    }
}

// Makes a single attempt, without try3; a failure is logged and answered with false.
bool IOUtils::FlushFile(const std::string& filename) {
    try {
        detail::SyncFile(filename);
        return true;
    } catch (...) {
        Log::Error("Flush file error", std::current_exception());
        return false;
    }
}

bool IOUtils::FlushDir(const std::string& path) {
    try {
        // An empty path stands for the working directory here, whereas CreateDir rejects it and
        // DeleteDir ignores it.
        detail::SyncDirectory(path.empty() ? "." : path);
        return true;
    } catch (...) {
        Log::Error("Flush dir error", std::current_exception());
        return false;
    }
}

bool IOUtils::MoveFile(const std::string& srcFile, const std::string& dstFile, bool overwrite) {
    if (srcFile.empty() || !detail::IsFile(srcFile)) {
        Log::Error("Cannot find src file : " + srcFile);
        return false;
    }
    CreateDir(detail::DirectoryOf(dstFile).string());
    // The old target is deleted before the move starts, so the replacement is not one atomic step:
    // if the move then fails, the source is still the one to recover from and the old target is
    // gone.
    if (overwrite && detail::IsFile(dstFile)) DeleteFile(dstFile);
    if (Log::DebugEnabled()) Log::Debug("[Move] " + srcFile + " => " + dstFile);
    try {
        detail::try3([&] { detail::MoveFileOnce(srcFile, dstFile); });
        return true;
    } catch (...) {
        Log::Error("Move file error", std::current_exception());
        return false;
    }
}

// Runs without try3, so a failed rename is reported at once. The source is checked first, which
// keeps a wrong source name from costing the caller an existing target under `overwrite`.
bool IOUtils::MoveDir(const std::string& srcPath, const std::string& dstPath, bool overwrite) {
    if (srcPath.empty() || !detail::IsDir(srcPath)) {
        Log::Error("Cannot find src path : " + srcPath);
        return false;
    }
    CreateDir(detail::DirectoryOf(dstPath).string());
    // The result of DeleteDir is not needed: a target that is still there is caught by the
    // existence check below. A target that is a file is not deleted even with `overwrite` and
    // fails the same check.
    if (overwrite && detail::IsDir(dstPath)) DeleteDir(dstPath);
    if (Log::DebugEnabled()) Log::Debug("[Move] " + srcPath + " => " + dstPath);
    try {
        // rename() would silently replace an empty directory.
        std::error_code ec;
        // symlink_status looks at the entry itself, so even a link that points nowhere counts as
        // an existing target.
        if (fs::exists(fs::symlink_status(dstPath, ec))) detail::ThrowError("Cannot move directory", dstPath, EEXIST);
        // rename() works within one file system; a target on another one ends in the error branch.
        fs::rename(srcPath, dstPath);
        return true;
    } catch (...) {
        const auto ex = std::current_exception();
        Log::Error("Move path error, " + srcPath + " => " + dstPath + ", error : " + ExceptionMessage(ex), ex);
        return false;
    }
}

// Brings both paths into one form and starts the recursion with the target as its own root. Errors
// from copying pass through, so the return value carries no news of a missing source, which is
// just logged.
bool IOUtils::CopyDir(const std::string& source, const std::string& target, bool recursive,
                      std::string_view pattern, const PathRule& rule) {
    // Trailing slashes go because copyDir compares full paths as text: "/data/bak/" becomes
    // "/data/bak", the form in which the directory iterator yields it. The root "/" stays as it
    // is.
    const auto directory = [](const std::string& path) {
        std::string full = detail::FullName(path);
        while (full.size() > 1 && full.back() == '/') full.pop_back();
        return full;
    };
    const std::string to = directory(target);
    copyDir(directory(source), to, recursive, pattern.empty() ? "*" : pattern, rule, to);
    return true;
}

// Handles one directory level: lists it completely, copies its files, then calls itself for each
// collected subdirectory. `rootTarget` stays the same through all levels, while `source` and
// `target` go down together.
void IOUtils::copyDir(const std::string& source, const std::string& target, bool recursive,
                      std::string_view pattern, const PathRule& rule, const std::string& rootTarget) {
    if (!detail::IsDir(source)) {
        Log::Error("Cannot find source path : " + source);
        return;
    }
    const auto accepted = [&](const std::string& full) { return !rule || rule(full); };
    // The copy's own target is never a source, so copying a tree into one of
    // its subdirectories ends.
    std::vector<std::string> files;
    // Both lists are filled before anything is created, so entries made by this level's copying
    // cannot turn up in its own listing.
    std::vector<std::string> dirs;
    std::error_code ec;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string full = it->path().string();
        std::error_code kindError;
        if (it->is_directory(kindError)) {
            // The pattern is not applied to directories: with "*.txt" a subdirectory "sub" is
            // still entered. Copying "/data" to "/data/x/bak" enters "/data/x" and leaves out
            // "/data/x/bak" there.
            if (recursive && full != rootTarget && accepted(full)) dirs.push_back(full);
        } else if (detail::MatchesWildcard(it->path().filename().string(), pattern) && accepted(full)) {
            files.push_back(full);
        }
    }
    if (!detail::IsDir(target)) fs::create_directories(target);
    for (const std::string& file : files) {
        const std::string destination = target + DirectorySeparatorChar + fs::path(file).filename().string();
        if (Log::DebugEnabled()) Log::Debug("[Copy] " + file + " => " + destination);
        detail::CopyFileAtomically(file, destination, true);
    }
    for (const std::string& dir : dirs) {
        const std::string sub = target + DirectorySeparatorChar + fs::path(dir).filename().string();
        // The subdirectory is created even if nothing in it matches, so the accepted directory
        // tree is mirrored with its empty directories.
        if (!detail::IsDir(sub)) fs::create_directories(sub);
        copyDir(dir, sub, true, pattern, rule, rootTarget);
    }
}

} // namespace Tech::Vesk::Utils
