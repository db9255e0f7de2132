#pragma once
// The paths of a release's files: relative to the package (and to the data
// folder, where an installed release's files override the package's), with
// "/" between folders. A path comes from a manifest, which may have been
// made by anyone until its signature is checked, so every path is checked
// for its form before a file is read, written or moved by it.

#include <optional>
#include <string>
#include <string_view>

namespace Tech::Vesk::Update {

/// The folder of the data folder where the update keeps its own files
/// (state, journal, staged downloads, backups); no release path may lie in it.
inline constexpr std::string_view UpdateFolder = "update";

/// Why `path` cannot be a release file's path, or none when it can: a
/// relative path of at most 1024 bytes of UTF-8, its folder and file names
/// separated by single "/" and each 1 to 255 bytes, none of them "." or "..",
/// without "\", control characters or a ":" (a drive or a stream on other
/// systems), and not inside UpdateFolder.
std::optional<std::string> ReleasePathProblem(std::string_view path);

/// The same form for a path inside UpdateFolder ("update/backup/a.txt"):
/// why it cannot be one, or none.
std::optional<std::string> UpdateFolderPathProblem(std::string_view path);

/// Whether a file at `path` belongs to the platform whose folder name is
/// `platformFolder` ("android", "ios"): files below "dlls/<platform>/" and
/// "assetbundles/<platform>/" belong to that platform only, every other
/// file to all of them.
bool BelongsToPlatform(std::string_view path, std::string_view platformFolder);

} // namespace Tech::Vesk::Update
