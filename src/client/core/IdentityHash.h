#pragma once

#include <cstdint>

namespace Tech::Vesk {

/// A stable, non-negative 32-bit number for an object's identity, as texts
/// that name "the object's identity hash code" show it.
inline int32_t IdentityHashCode(const void* object) {
    auto bits = reinterpret_cast<uintptr_t>(object);
    // Allocations are aligned, so the low bits carry nothing; fold the rest.
    uint64_t folded = static_cast<uint64_t>(bits >> 4);
    folded ^= folded >> 31;
    return static_cast<int32_t>(folded & 0x7fffffff);
}

} // namespace Tech::Vesk
