#pragma once
// An axis-aligned float rectangle.

#include <algorithm>
#include <string>

#include "engine/Vectors.h"

namespace Engine {

/// A rectangle from (x, y) with a width and a height (default all 0).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float xMin() const { return std::min(x, x + width); }
    constexpr float xMax() const { return std::max(x, x + width); }
    constexpr float yMin() const { return std::min(y, y + height); }
    constexpr float yMax() const { return std::max(y, y + height); }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }

    /// xMin <= p.x < xMax and yMin <= p.y < yMax.
    constexpr bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    /// Each one's maximum is strictly greater than the other's minimum on both axes.
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && xMax() > o.xMin() && o.yMax() > yMin() && yMax() > o.yMin();
    }
    /// "(x:0, y:0, width:10, height:5)".
    std::string ToString() const {
        std::string out = "(x:";
        detail::appendNumber(out, x);
        out += ", y:";
        detail::appendNumber(out, y);
        out += ", width:";
        detail::appendNumber(out, width);
        out += ", height:";
        detail::appendNumber(out, height);
        return out + ")";
    }
};

} // namespace Engine
