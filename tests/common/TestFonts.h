#pragma once
// Fonts for the tests: found in the usual font folders (or in the folder
// VESK_TEST_FONT_DIR names), never kept in the tree. Debian's
// fonts-dejavu-core, which setup.sh installs, holds the ones the tests use.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace Tech::Vesk::Testing {

/// The path of the font file `fileName` ("DejaVuSans.ttf"), searched below
/// VESK_TEST_FONT_DIR, then the system's and the user's font folders; none
/// when it is nowhere.
inline std::optional<std::filesystem::path> FindFont(const std::string& fileName) {
    std::vector<std::filesystem::path> folders;
    if (const char* dir = std::getenv("VESK_TEST_FONT_DIR"); dir && *dir) folders.emplace_back(dir);
    folders.emplace_back("/usr/share/fonts");
    folders.emplace_back("/usr/local/share/fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        folders.push_back(std::filesystem::path(home) / ".local/share/fonts");
        folders.push_back(std::filesystem::path(home) / ".fonts");
    }
    std::error_code ec;
    for (const auto& folder : folders) {
        if (!std::filesystem::is_directory(folder, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == fileName) return it->path();
    }
    return std::nullopt;
}

/// What to tell a person whose machine lacks the font.
inline std::string MissingFontText(const std::string& fileName) {
    return "the font " + fileName +
           " is in none of the usual font folders: install the Debian package fonts-dejavu-core (./setup.sh "
           "does), or set VESK_TEST_FONT_DIR to a folder that holds it";
}

/// The bytes of the font, empty when it is not found.
inline std::vector<uint8_t> ReadFont(const std::string& fileName) {
    const auto path = FindFont(fileName);
    if (!path) return {};
    std::ifstream in(*path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace Tech::Vesk::Testing
