// Base64: decoding against a plain RFC 4648 decoder (white space skipped,
// "=" only as the last one or two characters, the unused bits of the last
// character ignored), and encoding read back as the same bytes.
//
// Input: a text to decode; its bytes are also encoded.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/FuzzSupport.h"
#include "lite/data/utils/Base64.h"

using namespace Tech::Vesk;
using Fuzz::Check;
using Fuzz::Quoted;
using Utils::Base64;

namespace {

// A character's position is its 6-bit value; decodePlainly searches it and encodePlainly indexes
// it.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::optional<std::vector<std::uint8_t>> decodePlainly(std::string_view text) {
    std::string clean;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    // Counted after white space is gone and with the padding included. Empty text passes and
    // decodes to no bytes, which is not an error.
    if (clean.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int bits = 0;
    // Any "=" left in this range is not in the alphabet and makes the text invalid. That covers
    // one in the middle and the third one of "A===".
    for (std::size_t i = 0; i < clean.size() - padding; ++i) {
        const std::size_t v = kAlphabet.find(clean[i]);
        if (v == std::string_view::npos) return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        // At most 10 bits are pending here, and older ones leave through the cast or the shift.
        // "QUI=" yields 65 after two characters and 66 after three; the last two bits are dropped
        // unseen.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return out;
}

std::string encodePlainly(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Missing bytes count as zero, and "=" then replaces the characters that carry none of the
        // input. The single byte 0x41 gives "QQ==".
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<std::vector<std::uint8_t>> decoded;
    try {
        // An invalid_argument leaves decoded empty, which the check below compares with the plain
        // decoder's refusal. Other exceptions are not expected and pass through.
        decoded = Base64::Decode(text);
    } catch (const std::invalid_argument&) {
    }
    const auto expected = decodePlainly(text);
    Check(decoded == expected, "Decode(" + Quoted(text) + ") gave " + (decoded ? Quoted(*decoded) : "an error") +
                                   " instead of " + (expected ? Quoted(*expected) : "an error"));

    const std::span<const std::uint8_t> bytes(data, size);
    const std::string encoded = Base64::Encode(bytes);
    // Compared with the plain encoder first, because matching mistakes in Encode and Decode would
    // cancel out in the round trip below.
    Check(encoded == encodePlainly(bytes), "Encode(" + Quoted(text) + ") gave " + Quoted(encoded));
    Check(Base64::Decode(encoded) == std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "Decode(Encode(x)) is not x");
    return 0;
}
