// Unpacking zip archives: whatever the entries are named or marked, nothing
// is written outside the target directory, no symbolic link is made, and a
// link that leads out of the target is never followed; a refused archive
// throws.
//
// Input: link byte, then the zip bytes.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/FuzzSupport.h"
#include "lite/client_utils/ZipUtils.h"
#include "lite/core/Exception.h"

namespace fs = std::filesystem;
using namespace Tech::Vesk;
using Fuzz::Check;
using Utils::ZipUtils;

namespace {

bool isInside(const fs::path& path, const fs::path& dir) {
    const fs::path relative = path.lexically_relative(dir);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const fs::path root = Fuzz::FreshScratchDir();
    const fs::path target = root / "target";
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    std::ofstream(root / "marker") << "unchanged";
    // Sometimes the target already holds a link out of it, as a hostile
    // earlier unpack or another program might have left.
    const bool link = (data[0] & 1) != 0;
    fs::create_directories(target);
    if (link) fs::create_directory_symlink(outside, target / "link");
    const std::optional<std::vector<std::uint8_t>> bytes = std::vector<std::uint8_t>(data + 1, data + size);

    try {
        ZipUtils::Unzip(bytes, target.string());
    } catch (const VeskException&) {
    } catch (const fs::filesystem_error&) {
    }

    Check(fs::is_empty(outside), "an entry was written through a link out of the target");
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        if (p == outside || p == root / "marker" || p == target) continue;
        Check(isInside(p, target), "something appeared outside the target: " + p.string());
        if (it->is_symlink()) {
            Check(link && p == target / "link", "an entry became a symbolic link: " + p.string());
            it.disable_recursion_pending();
        }
    }
    std::ifstream marker(root / "marker");
    std::string text;
    marker >> text;
    Check(text == "unchanged", "a file beside the target changed");
    return 0;
}
