/*
 * Converts text to Base64 and back, with an optional XOR step on the raw bytes. The public
 * overloads differ only in whether they pass a key, as a pointer that is null for the plain form,
 * and each direction then runs through one private function. Encoding mixes before the Base64 step
 * and decoding mixes after it, so the two mirror each other. Standard exceptions are logged there
 * and become an empty optional.
 */
#include "client/client_utils/KeyUtils.h"

#include <exception>
#include <stdexcept>
#include <vector>

#include "lite/data/utils/Base64.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Utils {

using Logger::Log;

namespace {

void mix(std::vector<std::uint8_t>& bytes, std::span<const std::uint8_t> key, int keyStart) {
    // Has to come before the modulo below, which would otherwise divide by zero.
    if (key.empty()) throw std::invalid_argument("the key is empty");
    if (keyStart < 0) throw std::out_of_range("the key start " + std::to_string(keyStart) + " lies outside the key");
    const size_t length = key.size();
    // A start beyond the key's end wraps round: with a key of 4 bytes and a start of 6, the bytes
    // used are key[2], key[3], key[0] and so on.
    size_t at = static_cast<size_t>(keyStart) % length;
    for (auto& b : bytes) {
        b ^= key[at];
        if (++at == length) at = 0;
    }
}

} // namespace

std::optional<std::string> KeyUtils::encode(std::string_view text, const std::span<const std::uint8_t>* key,
                                            int keyStart) {
    // Returns before the key is looked at, so an empty text succeeds even with an empty key or a
    // negative start.
    if (text.empty()) return std::string(text);
    try {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        if (key) mix(bytes, *key, keyStart);
        return ::Tech::Vesk::Utils::Base64::Encode(bytes);
    } catch (const std::exception&) {
        Log::Error("EncodeBase64() Error: (" + std::to_string(text.size()) + " bytes of text, not shown)",
                   std::current_exception());
        return std::nullopt;
    }
}

std::optional<std::string> KeyUtils::decode(std::string_view text, const std::span<const std::uint8_t>* key,
                                            int keyStart) {
    if (text.empty()) return std::string(text);
    try {
        std::vector<std::uint8_t> bytes = ::Tech::Vesk::Utils::Base64::Decode(text);
        if (key) mix(bytes, *key, keyStart);
        // A wrong key raises no error here: it only yields other bytes, whose broken sequences
        // become U+FFFD.
        return ::Tech::Vesk::Utils::TextEncoding::DecodeUtf8(bytes);
    } catch (const std::exception&) {
        Log::Error("DecodeBase64() Error: " + std::string(text), std::current_exception());
        return std::nullopt;
    }
}

std::optional<std::string> KeyUtils::EncodeBase64(std::string_view text) { return encode(text, nullptr, 0); }

std::optional<std::string> KeyUtils::EncodeBase64(std::string_view text, std::span<const std::uint8_t> key, int keyStart) {
    // The address of a by-value parameter is enough, because encode uses it only during this call.
    return encode(text, &key, keyStart);
}

std::optional<std::string> KeyUtils::DecodeBase64(std::string_view text) { return decode(text, nullptr, 0); }

std::optional<std::string> KeyUtils::DecodeBase64(std::string_view text, std::span<const std::uint8_t> key, int keyStart) {
    return decode(text, &key, keyStart);
}

} // namespace Tech::Vesk::Client::Utils
