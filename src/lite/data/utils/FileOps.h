#pragma once
// File-system steps shared by the IOUtils operations. Every step throws
// std::filesystem::filesystem_error on failure; IOUtils decides whether to
// retry, log or let it through.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Utils::detail {

/// The absolute, lexically normalised name of `path` ("" gives the working directory).
std::string FullName(std::string_view path);
/// The directory part of a file name; the working directory when it has none.
std::filesystem::path DirectoryOf(std::string_view filename);
/// Whether `path` names something other than a directory (links followed).
bool IsFile(const std::filesystem::path& path);
/// Whether `path` names a directory (links followed).
bool IsDir(const std::filesystem::path& path);
/// Whether the file-name wildcard `pattern` ("*" any run, "?" one UTF-16
/// unit) matches all of `name`.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

/// All bytes of a file.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);

/// Whether `fileName` (a bare name) is the temporary file of an atomic
/// replace, ".<target>.<pid>.<n>.tmp", as a crash in mid-write leaves it.
bool IsReplaceLeftover(std::string_view fileName);
/// Whether `fileName` is such a temporary file of a process that no longer
/// runs, so that no write of it can still be in flight.
bool IsLeftoverOfEndedProcess(std::string_view fileName);

/// Thrown by ReplaceFile and CopyFileAtomically when the new content is in
/// place but the directory could not be flushed after the rename.
class DirectoryFlushError : public std::filesystem::filesystem_error {
public:
    using std::filesystem::filesystem_error::filesystem_error;
};

/// Collects the directory flushes of the atomic replaces that its thread
/// makes while it lives, so that several files replaced in one directory
/// cost one flush. Batches nest; the innermost one collects. Whatever is
/// still pending when it ends is flushed then, failures ignored.
///
///   DirectoryFlushBatch batch;
///   ReplaceFile(a, {}, x); ReplaceFile(b, {}, y);   // renamed, not yet flushed
///   for (auto& failure : batch.Flush()) warn(failure);
class DirectoryFlushBatch {
public:
    DirectoryFlushBatch();
    ~DirectoryFlushBatch();
    DirectoryFlushBatch(const DirectoryFlushBatch&) = delete;
    DirectoryFlushBatch& operator=(const DirectoryFlushBatch&) = delete;

    /// Whether a replace has left a directory flush to this batch.
    bool Pending() const { return !dirs_.empty(); }
    /// Flushes each collected directory once, in the order first collected;
    /// the failures, one per directory that could not be flushed.
    std::vector<DirectoryFlushError> Flush();

    /// The batch of the calling thread; null outside one.
    static DirectoryFlushBatch* Current();
    /// Leaves the flush of `dir` to this batch.
    void Add(const std::filesystem::path& dir);

private:
    std::vector<std::filesystem::path> dirs_;
    DirectoryFlushBatch* outer_;
};

/// Flushes an open directory to the device; returns 0 or sets errno.
using DirectoryFlush = int (*)(int fd);
/// Replaces the directory flush (null restores fsync), so that tests can
/// count or fail it; returns the previous one.
DirectoryFlush SetDirectoryFlush(DirectoryFlush flush);

/// Replaces `target` with `prefix` + `data`: writes a temporary file in the
/// same directory, flushes it to the device, renames it over the target and
/// flushes the directory (or leaves that to the thread's
/// DirectoryFlushBatch). A failure before the rename leaves the old content
/// and no temporary file; a failed directory flush after it throws
/// DirectoryFlushError. A symbolic link is followed to the file it names; an
/// existing file's permissions are kept.
void ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> prefix,
                 std::span<const std::uint8_t> data);
/// Copies `source` over `target` the same way, with the source's
/// permissions. Without `overwrite` an existing target is an error.
void CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target, bool overwrite);
/// Moves a file; an existing target is an error (it is never replaced
/// silently). Across file systems the file is copied, then the source deleted.
void MoveFileOnce(const std::filesystem::path& source, const std::filesystem::path& target);

/// Throws the filesystem_error for `errno` (or `error`) on `path`.
[[noreturn]] void ThrowError(const char* what, const std::filesystem::path& path, int error);

} // namespace Tech::Vesk::Utils::detail
