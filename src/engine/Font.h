#pragma once
// A font file (TrueType or OpenType, not a collection) as an asset. The bytes are kept and
// read by the text rasteriser (stb_truetype) the first time text is drawn
// with the font.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Asset.h"

namespace Engine {

namespace detail {
class FontFace;
}

class Font final : public Asset {
public:
    static std::shared_ptr<Font> Create(std::string name, std::vector<uint8_t> data) {
        return std::shared_ptr<Font>(new Font(std::move(name), std::move(data)));
    }
    /// The font file's bytes.
    const std::vector<uint8_t>& data() const noexcept { return data_; }
    /// Whether the bytes are a font the rasteriser can read (the first call
    /// reads them; an unreadable font draws no text and says why once in
    /// the engine log).
    bool isReadable() const;
    /// Whether the font has a glyph for the Unicode code point.
    bool HasCharacter(char32_t codePoint) const;

    /// The TrueType and OpenType files (.ttf, .otf) below the folder that
    /// VESK_FONT_DIR names, then below the system's and the user's font
    /// folders (/usr/share/fonts, /usr/local/share/fonts,
    /// ~/.local/share/fonts, ~/.fonts), each folder's in name order.
    static std::vector<std::filesystem::path> GetPathsToOSFonts();
    /// The first of those whose file name is `fileName` ("DejaVuSans.ttf"),
    /// or an empty path.
    static std::filesystem::path FindOSFont(const std::string& fileName);

private:
    friend class detail::FontFace;
    Font(std::string name, std::vector<uint8_t> data) : Asset(std::move(name)), data_(std::move(data)) {}
    std::vector<uint8_t> data_;
    mutable std::shared_ptr<detail::FontFace> face_;  // made on first use
    mutable bool faceTried_ = false;
};

} // namespace Engine
