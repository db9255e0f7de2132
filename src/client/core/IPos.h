#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include <fmt/format.h>

namespace Tech::Vesk::Client {

/// A grid position: two 32-bit ints.
class IPos {
public:
    IPos(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    virtual ~IPos() = default;

    /// "Pos(x:3,y:-1)".
    std::string ToString() const { return fmt::format("Pos(x:{},y:{})", x, y); }

    /// Equal to an IPos (or a type derived from it) with the same x and y;
    /// never equal to anything else.
    template <class T>
    bool Equals(const T& other) const {
        if constexpr (std::is_base_of_v<IPos, T>) return x == other.x && y == other.y;
        else return false;
    }
    bool operator==(const IPos& other) const { return x == other.x && y == other.y; }

    int32_t x;
    int32_t y;
};

/// A grid rectangle: four 32-bit ints.
class IRect {
public:
    IRect(int32_t x_, int32_t y_, int32_t width_, int32_t height_) : x(x_), y(y_), width(width_), height(height_) {}

    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

} // namespace Tech::Vesk::Client
