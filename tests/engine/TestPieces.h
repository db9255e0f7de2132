#pragma once
// Textures of the rasteriser's tests: round pieces with clear corners,
// rings of partly transparent texels and an opaque middle, each texel a
// colour of its own, so that a pixel drawn or skipped wrongly shows.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "engine/Texture2D.h"

namespace EngineTests {

// A width x height texture whose piece is opaque within `opaque` texels of
// (cx, cy), then has a ring a texel wide of each alpha of `rings`, and is
// clear beyond.
inline std::shared_ptr<Engine::Texture2D> RingedPiece(int width, int height, double cx, double cy, double opaque,
                                                       std::initializer_list<uint8_t> rings) {
    auto texture = Engine::Texture2D::Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            uint8_t alpha = d < opaque ? 255 : 0;
            double ring = opaque;
            for (const uint8_t a : rings) {
                if (d >= ring && d < ring + 1) alpha = a;
                ring += 1;
            }
            texture->SetPixel(x, y, {uint8_t(x * 8), uint8_t(y * 9), uint8_t(200 - x * 3), alpha});
        }
    return texture;
}

} // namespace EngineTests
