/*
 * Trims UTF-8 text by decoding one code point at a time, forward from the front and backward from
 * the end, until one is not white space. The results are views into the caller's text, which must
 * outlive them.
 */
#include "lite/data/WhiteSpace.h"

#include <cstddef>
#include <cstdint>

namespace Tech::Vesk::Data {

namespace {

// The code point at `text[pos]` and its byte length; an invalid sequence
// counts as one byte that is not white space.
char32_t decodeAt(std::string_view text, std::size_t pos, std::size_t& len) {
    const auto b0 = static_cast<std::uint8_t>(text[pos]);
    len = 1;
    if (b0 < 0x80) return b0;
    std::size_t need = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    // A stray continuation byte has need 0; a sequence cut off by the end of the text fails the
    // second test before its missing bytes are read.
    if (need == 0 || pos + need >= text.size()) return 0xFFFD;
    // Keeps the payload bits of the lead byte. For E3 80 80, need is 2, the mask is 0x0F, and 3
    // shifted twice by six bits gives U+3000.
    char32_t c = b0 & (0x3F >> need);
    for (std::size_t i = 1; i <= need; ++i) {
        const auto b = static_cast<std::uint8_t>(text[pos + i]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (b & 0x3F);
    }
    len = need + 1;
    return c;
}

// Start of the UTF-8 sequence that ends at `end` (exclusive).
std::size_t sequenceStart(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    int back = 0;
    // Three steps back are enough, as a sequence has at most four bytes.
    while (start > 0 && back < 3 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
        --start;
        ++back;
    }
    return start;
}

} // namespace

bool IsWhiteSpace(char32_t c) {
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) return true;
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view LeadingWhiteSpace(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t len = 0;
        if (!IsWhiteSpace(decodeAt(text, pos, len))) break;
        pos += len;
    }
    return text.substr(0, pos);
}

std::string_view TrimWhiteSpace(std::string_view text) {
    text.remove_prefix(LeadingWhiteSpace(text).size());
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t start = sequenceStart(text, end);
        std::size_t len = 0;
        const char32_t c = decodeAt(text, start, len);
        // The decoded sequence must end exactly at `end`. In 20 80 the step back lands on the
        // space, whose length 1 does not reach 2, so the stray byte stops the trim.
        if (start + len != end || !IsWhiteSpace(c)) break;
        end = start;
    }
    return text.substr(0, end);
}

} // namespace Tech::Vesk::Data
