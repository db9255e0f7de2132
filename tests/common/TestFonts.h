#pragma once
// Fonts for the tests: found in the usual font folders (or below the folder
// VESK_FONT_DIR names) by Font::FindOSFont, never kept in the tree. Debian's
// fonts-dejavu-core, which setup.sh installs, holds the ones the tests use.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Font.h"

namespace Tech::Vesk::Testing {

/// What to tell a person whose machine lacks the font.
inline std::string MissingFontText(const std::string& fileName) {
    return "the font " + fileName +
           " is in none of the usual font folders: install the Debian package fonts-dejavu-core (./setup.sh "
           "does), or set VESK_FONT_DIR to a folder that holds it";
}

/// The bytes of the font, empty when it is not found.
inline std::vector<uint8_t> ReadFont(const std::string& fileName) {
    const auto path = Engine::Font::FindOSFont(fileName);
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace Tech::Vesk::Testing
