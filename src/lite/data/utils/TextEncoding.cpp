/*
 * Converts between UTF-8, UTF-16 and UTF-32, replacing malformed input instead of failing. UTF-8
 * input is validated, and repaired if need be, before the unchecked library routines see it,
 * because they assume well-formed text. UTF-16 from units or from bytes shares one
 * surrogate-pairing walk, and both it and the UTF-32 decoder write through appendCodePoint, which
 * filters bad code points. DecodeMarked picks among the decoders by the leading bytes and strips
 * the mark.
 */
#include "lite/data/utils/TextEncoding.h"

#include <algorithm>
#include <initializer_list>

#include <utf8cpp/utf8.h>

#include <iterator>

namespace Tech::Vesk::Utils {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

bool isHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void appendCodePoint(std::string& out, std::uint32_t cp) {
    // The unchecked append does not test its argument, so surrogates and values above 0x10FFFF
    // have to be replaced first.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    utf8::unchecked::append(cp, std::back_inserter(out));
}

// Walks UTF-16 units, pairing surrogates; `unit(i)` gives unit i of `count`.
template <class Unit>
std::string fromUnits(std::size_t count, Unit unit) {
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t u = unit(i);
        // The i + 1 test keeps a high surrogate at the very end from reading past the input; it is
        // then replaced like other lone ones.
        if (isHighSurrogate(u) && i + 1 < count && isLowSurrogate(unit(i + 1))) {
            std::uint32_t low = unit(++i);
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            appendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else {
            appendCodePoint(out, u);
        }
    }
    return out;
}

} // namespace

std::u16string TextEncoding::ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    if (utf8::is_valid(text.begin(), text.end())) {
        utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(out));
    } else {
        std::string valid = ValidUtf8(text);
        utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    }
    return out;
}

std::string TextEncoding::FromUtf16(std::u16string_view units) {
    return fromUnits(units.size(), [&](std::size_t i) { return static_cast<std::uint32_t>(units[i]); });
}

std::size_t TextEncoding::Utf16Length(std::string_view text) {
    // Counting lead bytes is exact only for well-formed text, so malformed text is converted and
    // its units counted.
    if (!utf8::is_valid(text.begin(), text.end())) return ToUtf16(text).size();
    std::size_t n = 0;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) n += (b >= 0xF0) ? 2 : 1; // lead bytes only; 4-byte forms need a pair
    }
    return n;
}

std::string TextEncoding::DecodeUtf8(std::span<const std::uint8_t> bytes) {
    return ValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TextEncoding::ValidUtf8(std::string_view text) {
    if (utf8::is_valid(text.begin(), text.end())) return std::string(text);
    std::string out;
    // A single bad byte grows to the three bytes of U+FFFD. The extra 8 is only a head start, as
    // the string grows on demand.
    out.reserve(text.size() + 8);
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(out), kReplacement);
    return out;
}

std::string TextEncoding::DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
    const std::size_t count = bytes.size() / 2;
    std::string out = fromUnits(count, [&](std::size_t i) {
        const std::uint32_t a = bytes[2 * i], b = bytes[2 * i + 1];
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    });
    if (bytes.size() % 2 != 0) appendCodePoint(out, kReplacement);
    return out;
}

std::string TextEncoding::DecodeUtf32(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 4);
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t cp = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // The most significant byte is taken first in either order: little-endian 41 00 00 00
            // is read from index 3 down to 0 and gives 0x41.
            const std::uint32_t b = bytes[i + (bigEndian ? k : 3 - k)];
            cp = (cp << 8) | b;
        }
        appendCodePoint(out, cp);
    }
    if (bytes.size() % 4 != 0) appendCodePoint(out, kReplacement);
    return out;
}

std::string TextEncoding::DecodeMarked(std::span<const std::uint8_t> bytes, bool detectMarks) {
    auto startsWith = [&](std::initializer_list<std::uint8_t> mark) {
        return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
    };
    if (startsWith({0xEF, 0xBB, 0xBF})) return DecodeUtf8(bytes.subspan(3));
    if (detectMarks) {
        // UTF-32 LE before UTF-16 LE: its mark begins with the UTF-16 one.
        if (startsWith({0xFF, 0xFE, 0x00, 0x00})) return DecodeUtf32(bytes.subspan(4), false);
        if (startsWith({0x00, 0x00, 0xFE, 0xFF})) return DecodeUtf32(bytes.subspan(4), true);
        if (startsWith({0xFF, 0xFE})) return DecodeUtf16(bytes.subspan(2), false);
        if (startsWith({0xFE, 0xFF})) return DecodeUtf16(bytes.subspan(2), true);
    }
    return DecodeUtf8(bytes);
}

} // namespace Tech::Vesk::Utils
