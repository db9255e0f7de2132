#pragma once
// The log levels. Values are single bits so that a mask selects any subset.

#include <cstdint>

namespace Tech::Vesk::Logger {

/// One log level, or a set of levels when used as a mask.
enum class VeskLogType : std::int32_t {
    Debug = 1,
    Info = 2,
    Warn = 4,
    Error = 8,
};

/// Union of two level sets.
constexpr VeskLogType operator|(VeskLogType a, VeskLogType b) {
    return static_cast<VeskLogType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

/// Intersection of two level sets.
constexpr VeskLogType operator&(VeskLogType a, VeskLogType b) {
    return static_cast<VeskLogType>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}

/// Whether the two level sets share a level.
constexpr bool HasAny(VeskLogType a, VeskLogType b) {
    return (static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b)) != 0;
}

} // namespace Tech::Vesk::Logger
