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

/// Replaces `target` with `prefix` + `data`: writes a temporary file in the
/// same directory, flushes it to the device, renames it over the target and
/// flushes the directory. A failure leaves the old content and no temporary
/// file. A symbolic link is followed to the file it names; an existing
/// file's permissions are kept.
/// Whether `fileName` (a bare name) is the temporary file of an atomic
/// replace, ".<target>.<pid>.<n>.tmp", as a crash in mid-write leaves it.
bool IsReplaceLeftover(std::string_view fileName);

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
