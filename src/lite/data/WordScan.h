#pragma once
// WordScan: searching bytes eight at a time in a 64-bit word, for the
// scanners of the data formats (CSV cells, ASCII runs). The marks are exact
// per byte (no carry crosses from one byte into the next), so the first
// marked byte is found the same way on either byte order.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Tech::Vesk::Data::WordScan {

inline constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

/// The eight bytes at `p`, in memory order.
inline std::uint64_t Load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

/// The high bit of every byte of `word` that is zero.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = ~kHighBits;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

/// The high bit of every byte of `word` that equals `c`.
constexpr std::uint64_t BytesEqual(std::uint64_t word, char c) {
    return ZeroBytes(word ^ (0x0101010101010101ull * static_cast<unsigned char>(c)));
}

/// Index of the first byte (in memory order) whose high bit `marks` has; `marks` is not 0.
inline std::size_t FirstMarked(std::uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    else
        return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
}

/// The first byte at or after `pos` (< n, or n) that `marks` marks in its
/// word, or that `stop` accepts in the tail of fewer than eight bytes; `n`
/// when there is none.
template <class Marks, class Stop>
[[gnu::always_inline]] inline std::size_t FindFirst(const char* data, std::size_t pos, std::size_t n, Marks marks,
                                                    Stop stop) {
    for (; pos + 8 <= n; pos += 8) {
        const std::uint64_t m = marks(Load(data + pos));
        if (m != 0) return pos + FirstMarked(m);
    }
    while (pos < n && !stop(data[pos])) ++pos;
    return pos;
}

} // namespace Tech::Vesk::Data::WordScan
