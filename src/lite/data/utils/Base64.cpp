// Base64 over OpenSSL's block codec.
#include "lite/data/utils/Base64.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Tech::Vesk::Utils {

namespace {

// '=' is left out because Decode checks it by position.
bool inAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    // Four characters for each started group of three bytes: 4 bytes give 4 * (6 / 3) = 8.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    if (bytes.empty()) return text;
    // EVP_EncodeBlock also writes a NUL after the text, not counted in n. It falls on the string's
    // own terminator, so the buffer needs no extra byte.
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::vector<std::uint8_t> Base64::Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!isSpace(c)) clean.push_back(c);
    if (clean.size() % 4 != 0) throw std::invalid_argument("Invalid Base64 text");
    // OpenSSL accepts padding anywhere in the last block and counts it as
    // zero bytes; the checks here keep the decoding strict and exact.
    std::size_t padding = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const char c = clean[i];
        if (c == '=') {
            // Padding may stand only in the last two places. Adding 2 to i, not subtracting it
            // from the size, keeps the unsigned arithmetic from wrapping.
            if (i + 2 < clean.size()) throw std::invalid_argument("Invalid Base64 text");
            ++padding;
        } else if (!inAlphabet(c) || padding > 0) {
            // The padding test also rejects a character that follows '=', as in "AB=C".
            throw std::invalid_argument("Invalid Base64 text");
        }
    }
    std::vector<std::uint8_t> bytes(clean.size() / 4 * 3);
    if (clean.empty()) return bytes;
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                  static_cast<int>(clean.size()));
    if (n < 0) throw std::invalid_argument("Invalid Base64 text");
    // The codec returns three bytes for every four characters, padded or not. "QQ==" gives 3, less
    // 2 for padding, which leaves the single byte 0x41.
    bytes.resize(static_cast<std::size_t>(n) - padding);
    return bytes;
}

} // namespace Tech::Vesk::Utils
