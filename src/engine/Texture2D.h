#pragma once
// Textures: a width, a height, a pixel format and readable pixels.
//
// Pixels are kept as Color32 whatever the format (the format says how a
// graphics device would store them), row by row from the bottom row up, so
// that (0, 0) is the bottom-left pixel as sprite rectangles count it.
// Changes made with SetPixels32 are kept at once; Apply marks them as
// uploaded (updateCount() counts the uploads). ReadPixels copies from the
// active render target (engine/RenderTexture.h), EncodeToPNG gives the
// pixels as a PNG file.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/Color.h"
#include "engine/Rect.h"

namespace Engine {

namespace detail {
struct AlphaRuns;
struct TextureAccess;
}

enum class TextureFormat { RGBA32, BGRA32, RGB24, Alpha8, ARGB32 };

/// How a drawn texture is sampled between its texels.
enum class FilterMode {
    Point,    ///< the texel a point lies in
    Bilinear  ///< the four nearest texels, weighed by distance
};

/// The name of a format, e.g. "RGBA32".
const char* TextureFormatName(TextureFormat format);

class Texture2D final : public Asset {
public:
    /// A new texture of `width` x `height` transparent black pixels; throws
    /// std::invalid_argument for a size outside 1..16384.
    static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                                             bool mipChain = false, std::string name = {});
    /// Decodes PNG or JPEG bytes into a new RGBA32 texture; null when the
    /// bytes are not an image it can read (the reason in `error`).
    static std::shared_ptr<Texture2D> Decode(std::span<const uint8_t> bytes, std::string name, std::string* error = nullptr);

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    TextureFormat format() const noexcept { return format_; }
    bool mipChain() const noexcept { return mipChain_; }
    /// Always true: the stand-in keeps every texture's pixels in memory.
    bool isReadable() const noexcept { return true; }

    /// Every pixel, bottom row first.
    const std::vector<Color32>& GetPixels32() const noexcept { return pixels_; }
    /// The pixels of a block, bottom row first; throws std::out_of_range when
    /// the block leaves the texture.
    std::vector<Color32> GetPixels32(int x, int y, int blockWidth, int blockHeight) const;
    Color32 GetPixel(int x, int y) const;
    /// Replaces every pixel; throws std::invalid_argument for a wrong count.
    void SetPixels32(std::span<const Color32> pixels);
    /// Replaces a block; throws std::out_of_range or std::invalid_argument.
    void SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> pixels);
    void SetPixel(int x, int y, Color32 color);
    /// Marks the pixel changes as uploaded.
    void Apply() noexcept { ++updateCount_; }
    /// How many times Apply ran.
    int updateCount() const noexcept { return updateCount_; }

    /// Replaces size and pixels with a decoded PNG or JPEG; false (texture
    /// unchanged) when the bytes are not such an image. BGRA32 and ARGB32
    /// textures keep their format, the others become RGBA32.
    bool LoadImage(std::span<const uint8_t> bytes, std::string* error = nullptr);

    /// Copies the block `source` (whole pixels, from the bottom-left corner)
    /// of the active render target, or of the screen when none is active,
    /// into this texture with its bottom-left corner at (destX, destY).
    /// Throws std::out_of_range when the block leaves either of them.
    void ReadPixels(const Rect& source, int destX, int destY);
    /// The pixels as a PNG file, top row first as PNG keeps them: RGB for
    /// RGB24 textures, RGBA otherwise.
    std::vector<uint8_t> EncodeToPNG() const;

    /// Sampling when drawn (default Bilinear).
    FilterMode filterMode() const noexcept { return filterMode_; }
    void setFilterMode(FilterMode mode) noexcept { filterMode_ = mode; }

private:
    friend struct detail::TextureAccess;
    Texture2D(std::string name, int width, int height, TextureFormat format, bool mipChain);
    void requireBlock(int x, int y, int w, int h) const;
    // Every change of the pixels forgets what the rasteriser learnt of them.
    void changed() noexcept { alphaRuns_.reset(); }

    int width_;
    int height_;
    TextureFormat format_;
    bool mipChain_;
    int updateCount_ = 0;
    FilterMode filterMode_ = FilterMode::Bilinear;
    std::vector<Color32> pixels_;
    mutable std::shared_ptr<const detail::AlphaRuns> alphaRuns_;  // made when first drawn
};

} // namespace Engine
