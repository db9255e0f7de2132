/*
 * Small vectors of floats and integers, passed by value, with arithmetic on the float types and
 * text output on all of them. ToString in each type goes through detail::vectorText, which joins
 * the components with appendNumber, so floats and integers share one format. Nothing here
 * allocates except that text.
 */
#pragma once
// The engine's plain vector value types. The engine-bound framework uses
// them as they are (client/core/Vectors.h); the engine-free library never
// sees them and carries them in message payloads as opaque inline values.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace Engine {

namespace detail {
// Shortest text that reads back as the same number; "." as decimal point.
template <class N>
void appendNumber(std::string& out, N n) {
    // 32 characters are ample for the shortest form of a float or a 32-bit integer. Should
    // to_chars fail, nothing is appended. to_chars ignores the locale, and 2.0f is written as "2".
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, ec == std::errc() ? end : buf);
}
template <class... N>
std::string vectorText(N... n) {
    std::string out = "(";
    // The comma fold runs left to right, so `first` is true for the first number only: 1.5 and -2
    // give "(", "1.5", ", ", "-2" and ")".
    bool first = true;
    ((out += first ? "" : ", ", appendNumber(out, n), first = false), ...);
    out += ')';
    return out;
}
} // namespace detail

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked: by the usual float rules zero gives infinities, or NaN for a
    // zero component.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    // Compares exactly, without tolerance: results that differ by rounding are unequal, and a
    // vector holding NaN does not equal itself.
    constexpr bool operator==(const Vector2&) const = default;

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared; the limit must then be squared too:
    // (3, 4) gives 25 for a length of 5.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    /// "(1.5, -2)".
    std::string ToString() const { return detail::vectorText(x, y); }
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    // z may be left out, so {x, y} makes a point in the z = 0 plane.
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    // Explicit in both directions, here and in operator Vector2, because converting back drops z
    // and should be visible at the call.
    constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
    constexpr explicit operator Vector2() const { return {x, y}; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: X cross Y gives (0, 0, 1), Y cross X gives (0, 0, -1). Parallel vectors give
    // zero.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Multiplies component by component, unlike Dot, which sums the products into one number.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    /// "(1, 2, 0.5)".
    std::string ToString() const { return detail::vectorText(x, y, z); }
};

// Whole-number pair with equality and text only; arithmetic has to be done on the components.
struct Vector2Int {
    int32_t x = 0;
    int32_t y = 0;
    constexpr Vector2Int() = default;
    constexpr Vector2Int(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    constexpr bool operator==(const Vector2Int&) const = default;
    std::string ToString() const { return detail::vectorText(x, y); }
};

struct Vector3Int {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    constexpr Vector3Int() = default;
    constexpr Vector3Int(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}
    constexpr bool operator==(const Vector3Int&) const = default;
    std::string ToString() const { return detail::vectorText(x, y, z); }
};

} // namespace Engine
