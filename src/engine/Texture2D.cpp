/*
 * Keeps a texture as a CPU-side array of Color32 with the bottom row first, and fills it from
 * image files, caller blocks or the active render surface. Image files store the top row first, so
 * decode and EncodeToPNG each flip the rows. Block access passes through requireBlock before it
 * touches the array. The pixel setters and ReadPixels finish with changed() and leave Apply() to
 * the caller, while Decode and LoadImage call Apply() themselves.
 */
#include "engine/Texture2D.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "engine/internal/RenderTargets.h"

namespace Engine {
namespace {

// Longest side allowed, for created and decoded textures alike.
constexpr int kMaxSize = 16384;

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // bottom row first
};

// Fills `out` only on success; on failure it returns false and writes the reason if `error` is not
// null.
bool decode(std::span<const uint8_t> bytes, Decoded& out, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (bytes.empty()) return fail("no image data");
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("image data too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Check the header first, so a huge declared size is refused before any allocation.
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return fail(stbi_failure_reason());
    if (w < 1 || h < 1 || w > kMaxSize || h > kMaxSize)
        return fail("image size " + sizeText(w, h) + " is outside 1.." + std::to_string(kMaxSize));
    // The final 4 asks for RGBA whatever the file holds, so the loop below can step by four bytes;
    // files without alpha come out opaque.
    stbi_uc* rgba = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!rgba) return fail(stbi_failure_reason());
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int row = 0; row < h; ++row) {
        // Turns the image upside down: with h = 3, target row 0 reads source row 2 and target row
        // 2 reads source row 0.
        const stbi_uc* src = rgba + static_cast<size_t>(h - 1 - row) * static_cast<size_t>(w) * 4;
        Color32* dst = out.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) dst[x] = {src[4 * x], src[4 * x + 1], src[4 * x + 2], src[4 * x + 3]};
    }
    stbi_image_free(rgba);
    return true;
}

} // namespace

const char* TextureFormatName(TextureFormat format) {
    switch (format) {
    case TextureFormat::RGBA32: return "RGBA32";
    case TextureFormat::BGRA32: return "BGRA32";
    case TextureFormat::RGB24: return "RGB24";
    case TextureFormat::Alpha8: return "Alpha8";
    case TextureFormat::ARGB32: return "ARGB32";
    }
    // Reached only by a value outside the enumerators listed above.
    return "Unknown";
}

// Expects a size already checked by the caller, since a negative one would turn into a huge
// element count in the cast.
Texture2D::Texture2D(std::string name, int width, int height, TextureFormat format, bool mipChain)
    : Asset(std::move(name)), width_(width), height_(height), format_(format), mipChain_(mipChain),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain,
                                             std::string name) {
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
        throw std::invalid_argument("texture size " + sizeText(width, height) + " is outside 1.." +
                                    std::to_string(kMaxSize));
    return std::shared_ptr<Texture2D>(new Texture2D(std::move(name), width, height, format, mipChain));
}

std::shared_ptr<Texture2D> Texture2D::Decode(std::span<const uint8_t> bytes, std::string name, std::string* error) {
    Decoded decoded;
    if (!decode(bytes, decoded, error)) return nullptr;
    auto texture = std::shared_ptr<Texture2D>(
        new Texture2D(std::move(name), decoded.width, decoded.height, TextureFormat::RGBA32, false));
    // Replaces the array the constructor made; the lengths agree because both come from the
    // decoded size.
    texture->pixels_ = std::move(decoded.pixels);
    texture->Apply();
    return texture;
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, std::string* error) {
    // Decoding goes into a temporary, so bad data leaves the texture's size, format and pixels as
    // they were.
    Decoded decoded;
    if (!decode(bytes, decoded, error)) return false;
    width_ = decoded.width;
    height_ = decoded.height;
    // Four-channel textures keep their format; the others take RGBA32.
    if (format_ != TextureFormat::BGRA32 && format_ != TextureFormat::ARGB32) format_ = TextureFormat::RGBA32;
    // Must change together with width_ and height_, because every pixel index is computed from
    // width_.
    pixels_ = std::move(decoded.pixels);
    changed();
    Apply();
    return true;
}

void Texture2D::requireBlock(int x, int y, int w, int h) const {
    // Written as x > width_ - w because x + w could overflow: x = 2147483647 and w = 1 on a
    // 64-wide texture compares with 63 and is refused. The sign tests come first so that the
    // subtraction cannot overflow either. An empty block passes, even at x = width_.
    if (x < 0 || y < 0 || w < 0 || h < 0 || x > width_ - w || y > height_ - h)
        throw std::out_of_range("pixel block (" + std::to_string(x) + ", " + std::to_string(y) + ") " + sizeText(w, h) +
                                " leaves the " + sizeText(width_, height_) + " texture '" + name() + "'");
}

std::vector<Color32> Texture2D::GetPixels32(int x, int y, int blockWidth, int blockHeight) const {
    requireBlock(x, y, blockWidth, blockHeight);
    std::vector<Color32> out;
    out.reserve(static_cast<size_t>(blockWidth) * static_cast<size_t>(blockHeight));
    for (int row = y; row < y + blockHeight; ++row) {
        // Index of the block's first pixel in this row: width 8, row 3 and x 2 give 26.
        const auto begin = pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + x;
        out.insert(out.end(), begin, begin + blockWidth);
    }
    return out;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    requireBlock(x, y, 1, 1);
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Texture2D::SetPixels32(std::span<const Color32> pixels) { SetPixels32(0, 0, width_, height_, pixels); }

void Texture2D::SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> pixels) {
    requireBlock(x, y, blockWidth, blockHeight);
    // The count must match exactly, and is tested before any write, so a refused call changes
    // nothing.
    if (pixels.size() != static_cast<size_t>(blockWidth) * static_cast<size_t>(blockHeight))
        throw std::invalid_argument("SetPixels32 got " + std::to_string(pixels.size()) + " pixels for a " +
                                    sizeText(blockWidth, blockHeight) + " block");
    // The source is packed with no gaps while the target skips by the full width: a 2x2 block at
    // (3, 1) in an 8-wide texture lands at indices 11 and 19.
    for (int row = 0; row < blockHeight; ++row)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * blockWidth, blockWidth,
                    pixels_.begin() + static_cast<std::ptrdiff_t>(y + row) * width_ + x);
    changed();
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
    requireBlock(x, y, 1, 1);
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = color;
    // Signalled for every single pixel, whereas SetPixels32 signals once for a whole block.
    changed();
}

} // namespace Engine

namespace Engine {

void Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    const detail::Surface from = detail::ActiveSurface();
    // The corner is rounded down but the size is cut towards zero: x = -0.5 becomes -1 and is
    // refused, while a width of 10.9 copies 10 pixels.
    const int x = static_cast<int>(std::floor(source.x)), y = static_cast<int>(std::floor(source.y));
    const int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    if (x < 0 || y < 0 || w < 0 || h < 0 || x > from.width - w || y > from.height - h)
        throw std::out_of_range("ReadPixels: the block " + source.ToString() + " leaves the " +
                                sizeText(from.width, from.height) + " " +
                                (RenderTexture::active() ? "render target" : "screen"));
    // Source and destination are both checked before the first copy, so a throw leaves the texture
    // untouched.
    requireBlock(destX, destY, w, h);
    for (int row = 0; row < h; ++row) {
        // Rows are copied without a flip, which relies on the surface keeping its rows in the same
        // order as pixels_.
        const Color32* src = from.pixels + static_cast<ptrdiff_t>(y + row) * from.width + x;
        std::copy_n(src, w, pixels_.begin() + static_cast<std::ptrdiff_t>(destY + row) * width_ + destX);
    }
    changed();
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    // Only RGB24 drops the alpha byte. The other formats, Alpha8 included, are written as RGBA,
    // since pixels_ holds Color32 whatever the format.
    const int channels = format_ == TextureFormat::RGB24 ? 3 : 4;
    std::vector<uint8_t> image(static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(channels));
    uint8_t* out = image.data();
    for (int row = height_ - 1; row >= 0; --row) {  // PNG rows run from the top
        const Color32* src = pixels_.data() + static_cast<ptrdiff_t>(row) * width_;
        for (int x = 0; x < width_; ++x) {
            *out++ = src[x].r;
            *out++ = src[x].g;
            *out++ = src[x].b;
            if (channels == 4) *out++ = src[x].a;
        }
    }
    std::vector<uint8_t> png;
    // Captures nothing, so it converts to the plain function pointer the encoder wants; the vector
    // travels through `context`. Inserting at the end keeps the data whole even if it arrives in
    // pieces.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<const uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(), bytes,
                                                            bytes + size);
    };
    // The last argument is the row stride in bytes: 100 RGBA pixels give 400, as `image` has no
    // padding between rows.
    if (!stbi_write_png_to_func(append, &png, width_, height_, channels, image.data(), width_ * channels))
        throw std::runtime_error("EncodeToPNG: the PNG encoder failed for '" + name() + "'");
    return png;
}

} // namespace Engine
