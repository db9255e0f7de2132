#pragma once
// Colours: Color with float channels in 0..1, Color32 with byte channels.

#include <cstdint>
#include <string>

#include "engine/Vectors.h"

namespace Engine {

/// A colour with float channels, nominally 0..1 (default opaque white).
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    /// "(1, 0.5, 0, 1)".
    std::string ToString() const { return detail::vectorText(r, g, b, a); }
};

/// A colour with byte channels, as textures store their pixels.
struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color32&) const = default;
    std::string ToString() const { return detail::vectorText(int(r), int(g), int(b), int(a)); }
};

} // namespace Engine
