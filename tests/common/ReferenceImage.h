#pragma once
// Golden images drawn by the tests themselves: a plain pixel buffer with
// the renderer's documented colour arithmetic done by hand, encoded as PNG,
// and a comparison of two PNG files pixel by pixel. When images differ,
// both are written beside each other (VESK_TEST_IMAGES, else the temporary
// folder) so a person can look at them. Engine-only: no framework headers.

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Texture2D.h"

namespace Tech::Vesk::Testing {

/// A picture in memory, rows bottom first as the engine keeps them.
struct ReferenceImage {
    int width = 0;
    int height = 0;
    std::vector<Engine::Color32> pixels;

    ReferenceImage(int w, int h, Engine::Color32 fill = {}) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

    Engine::Color32& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    static uint8_t Round(double v) { return static_cast<uint8_t>(std::lround(v)); }
    /// A channel of a texel times its tint byte.
    static Engine::Color32 Tinted(Engine::Color32 c, Engine::Color32 t) {
        return {Round(c.r * t.r / 255.0), Round(c.g * t.g / 255.0), Round(c.b * t.b / 255.0),
                Round(c.a * t.a / 255.0)};
    }
    /// The renderer's alpha blend of `src` (already tinted) over pixel (x, y).
    void Blend(int x, int y, Engine::Color32 src) {
        if (!Inside(x, y)) return;
        Engine::Color32& d = at(x, y);
        const double a = src.a;
        d = {Round((src.r * a + d.r * (255 - a)) / 255.0), Round((src.g * a + d.g * (255 - a)) / 255.0),
             Round((src.b * a + d.b * (255 - a)) / 255.0), Round((255 * a + d.a * (255 - a)) / 255.0)};
    }

    /// As a PNG file, top row first.
    std::vector<uint8_t> Png() const {
        std::vector<uint8_t> rgba;
        rgba.reserve(pixels.size() * 4);
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x) {
                const auto& c = pixels[size_t(y) * size_t(width) + size_t(x)];
                rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
            }
        std::vector<uint8_t> out;
        stbi_write_png_to_func(
            [](void* ctx, void* data, int size) {
                auto* bytes = static_cast<uint8_t*>(data);
                static_cast<std::vector<uint8_t>*>(ctx)->insert(static_cast<std::vector<uint8_t>*>(ctx)->end(), bytes,
                                                                bytes + size);
            },
            &out, width, height, 4, rgba.data(), width * 4);
        return out;
    }
};

/// The decoded pixels of a PNG file, top row first, RGBA.
struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

inline DecodedPng DecodePng(const std::vector<uint8_t>& png) {
    DecodedPng out;
    int channels = 0;
    stbi_uc* data = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &out.width, &out.height, &channels, 4);
    if (!data) return {};
    out.rgba.assign(data, data + size_t(out.width) * size_t(out.height) * 4);
    stbi_image_free(data);
    return out;
}

/// How two PNG files differ.
struct ImageDifference {
    bool sameSize = false;
    int pixelsOver = 0;   ///< pixels with a channel further apart than the tolerance
    int largest = 0;      ///< the largest channel difference
    std::string where;    ///< the files written for a look, when they differ

    bool Within() const { return sameSize && pixelsOver == 0; }
};

/// Compares `actual` with `expected` channel by channel; a difference up
/// to `tolerance` is accepted. Different images are written as
/// "<name>.actual.png" and "<name>.expected.png".
inline ImageDifference ComparePng(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                                  const std::string& name, int tolerance = 0) {
    ImageDifference diff;
    const DecodedPng a = DecodePng(actual), e = DecodePng(expected);
    diff.sameSize = a.width == e.width && a.height == e.height && a.width > 0;
    if (diff.sameSize) {
        for (size_t p = 0; p < a.rgba.size(); p += 4) {
            int worst = 0;
            for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a.rgba[p + c]) - int(e.rgba[p + c])));
            diff.largest = std::max(diff.largest, worst);
            if (worst > tolerance) ++diff.pixelsOver;
        }
    }
    if (!diff.Within()) {
        const char* env = std::getenv("VESK_TEST_IMAGES");
        const std::filesystem::path folder = env && *env ? std::filesystem::path(env) : std::filesystem::temp_directory_path();
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        for (auto [suffix, bytes] : {std::pair{".actual.png", &actual}, std::pair{".expected.png", &expected}}) {
            std::ofstream out(folder / (name + suffix), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        }
        diff.where = (folder / name).string() + ".{actual,expected}.png";
    }
    return diff;
}

} // namespace Tech::Vesk::Testing
