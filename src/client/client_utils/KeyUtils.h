#pragma once
// KeyUtils: text obfuscated with a byte key the caller supplies, carried as
// Base64 text. Stateless: the class keeps no key. Any thread.
//
// Each byte i of the UTF-8 text is XORed with key[(keyStart + i) mod key
// length]; the same step undoes itself, so decoding with the same key and
// start gives the text back. Without a key the bytes stay as they are
// (plain Base64 of the UTF-8 text).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Tech::Vesk::Client::Utils {

class KeyUtils {
public:
    KeyUtils() = delete;

    /// The padded Base64 text of the UTF-8 bytes of `text`; an empty text
    /// is returned as it is.
    static std::optional<std::string> EncodeBase64(std::string_view text);
    /// The same with the bytes mixed with `key` from `keyStart`. None, with
    /// the error "EncodeBase64() Error: " and the text's size (never the
    /// text, which the key is there to hide), for an empty key or a
    /// negative start.
    static std::optional<std::string> EncodeBase64(std::string_view text, std::span<const std::uint8_t> key,
                                                   int keyStart);
    /// The bytes of the Base64 `text` as UTF-8 text (a broken sequence
    /// becomes U+FFFD); an empty text is returned as it is.
    static std::optional<std::string> DecodeBase64(std::string_view text);
    /// The same with the bytes mixed with `key` first. None, with the error
    /// "DecodeBase64() Error: " + text, for text that is not Base64, an
    /// empty key or a negative start.
    static std::optional<std::string> DecodeBase64(std::string_view text, std::span<const std::uint8_t> key,
                                                   int keyStart);

private:
    static std::optional<std::string> encode(std::string_view text, const std::span<const std::uint8_t>* key, int keyStart);
    static std::optional<std::string> decode(std::string_view text, const std::span<const std::uint8_t>* key, int keyStart);
};

} // namespace Tech::Vesk::Client::Utils
