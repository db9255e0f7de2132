/*
 * Starts from the byte count and corrects it block by block, up for lead bytes of four-byte
 * sequences and down for continuation bytes.
 */
#include "lite/data/Utf16Units.h"

#include <algorithm>
#include <cstddef>

namespace Tech::Vesk::Data {

std::int64_t Utf16Units(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::int64_t units = static_cast<std::int64_t>(n);
    // Byte-wide counters over blocks short enough not to wrap: the loop
    // compiles to vector code.
    constexpr std::size_t kBlock = 255;
    for (std::size_t done = 0; done < n; done += kBlock) {
        const std::size_t end = std::min(n, done + kBlock);
        std::uint8_t four = 0;
        std::uint8_t continuation = 0;
        for (std::size_t i = done; i < end; ++i) {
            four += static_cast<std::uint8_t>((bytes[i] & 0xF8) == 0xF0);
            continuation += static_cast<std::uint8_t>((bytes[i] & 0xC0) == 0x80);
        }
        // Both counters promote to int, so the difference may be negative. F0 9F 98 80 gives 4 + 1
        // - 3 = 2 units.
        units += four - continuation;
    }
    return units;
}

} // namespace Tech::Vesk::Data
