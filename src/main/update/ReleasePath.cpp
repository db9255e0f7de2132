/*
 * Checks the form of release paths and decides which platform a path belongs to. Both public path
 * checks run the same walk over the names between slashes and differ only in whether the first
 * name must be the update folder or must not be. Everything works on the text alone, without
 * touching the disk.
 */
#include "main/update/ReleasePath.h"

#include <utf8cpp/utf8.h>

#include <array>

namespace Tech::Vesk::Update {
namespace {

constexpr std::size_t kMaxPathBytes = 1024;
constexpr std::size_t kMaxNameBytes = 255;

// The folders of the package whose next folder names a platform
// (FileManager's and Startup's layout), and the platforms' folder names.
constexpr std::array<std::string_view, 2> kPlatformRoots{"dlls", "assetbundles"};
// A folder name not listed here is treated as shared, so files below "dlls/other/" belong to every
// platform.
constexpr std::array<std::string_view, 2> kPlatformFolders{"android", "ios"};

std::optional<std::string> formProblem(std::string_view path, bool inUpdateFolder) {
    if (path.empty()) return "the path is empty";
    if (path.size() > kMaxPathBytes) return "the path is longer than 1024 bytes";
    if (!utf8::is_valid(path.begin(), path.end())) return "the path is not UTF-8";
    if (path.front() == '/') return "the path is absolute";
    std::size_t start = 0;
    bool first = true;
    // The bound includes path.size() so that a trailing slash is caught: for "a/" the second round
    // starts at 2, finds an empty name and refuses the path.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view name = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (name.empty()) return "the path has an empty folder name";
        if (name == "." || name == "..") return "the path names '" + std::string(name) + "'";
        if (name.size() > kMaxNameBytes) return "a name in the path is longer than 255 bytes";
        for (const char c : name) {
            // Bytes of multi-byte UTF-8 characters are negative where char is signed and would
            // pass for control characters without this cast.
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F) return "the path holds a control character";
            if (c == '\\' || c == ':') return std::string("the path holds '") + c + "'";
        }
        // Only the first name counts, so "a/update/b" is an ordinary release path.
        if (first && (name == UpdateFolder) != inUpdateFolder)
            return inUpdateFolder ? "the path does not lie in the update's own folder '" + std::string(UpdateFolder) + "'"
                                  : "the path lies in the update's own folder '" + std::string(UpdateFolder) + "'";
        first = false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ReleasePathProblem(std::string_view path) { return formProblem(path, false); }

std::optional<std::string> UpdateFolderPathProblem(std::string_view path) { return formProblem(path, true); }

bool BelongsToPlatform(std::string_view path, std::string_view platformFolder) {
    for (const std::string_view root : kPlatformRoots) {
        // Requires a slash right after the root, so "dllsx/ios/a" is not taken for a path below
        // "dlls".
        if (!path.starts_with(root) || path.size() <= root.size() || path[root.size()] != '/') continue;
        const std::string_view rest = path.substr(root.size() + 1);
        for (const std::string_view platform : kPlatformFolders)
            if (rest.starts_with(platform) && rest.size() > platform.size() && rest[platform.size()] == '/')
                return platform == platformFolder;
    }
    return true;
}

} // namespace Tech::Vesk::Update
