// DataUtils: the keyed XOR codec, the positional XOR and the digests.
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "lite/data/utils/DataUtils.h"
#include "lite/data/utils/Digests.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/TextEncoding.h"

namespace Tech::Vesk::Utils {

// Works on characters, not bytes, and returns them last first: "abc" yields c, b, a, and "a€"
// yields '?', a. An empty result is rejected by applyKeys.
std::vector<std::uint8_t> DataUtils::makeKey(std::string_view key) {
    // One byte per character: ASCII as itself, anything else as '?'.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(key.size());
    // utf8::unchecked::next does no checks of its own and could step past the end on malformed
    // input, so the text has to be made valid first.
    const std::string valid = TextEncoding::ValidUtf8(key);
    for (auto it = valid.begin(); it != valid.end();) {
        const std::uint32_t cp = utf8::unchecked::next(it);
        bytes.push_back(cp <= 0x7F ? static_cast<std::uint8_t>(cp) : static_cast<std::uint8_t>('?'));
    }
    return {bytes.rbegin(), bytes.rend()};
}

// XORs the data in place with each key in turn. With no keys the data stays as it is; an empty key
// throws only when its turn comes, after the keys before it have been applied.
void DataUtils::applyKeys(std::span<std::uint8_t> data, const std::vector<std::string>& keys, bool reverse) {
    const std::size_t count = keys.size();
    for (std::size_t j = 0; j < count; ++j) {
        const std::vector<std::uint8_t> k = makeKey(keys[reverse ? count - 1 - j : j]);
        if (k.empty()) throw std::out_of_range("DataUtils codec key is empty");
        // Each key cycles on its own; XOR order does not change the result.
        const std::size_t m = k.size();
        for (std::size_t i = 0, ki = 0; i < data.size(); ++i) {
            data[i] ^= k[ki];
            if (++ki == m) ki = 0;
        }
    }
}

std::vector<std::uint8_t>& DataUtils::Encode(std::vector<std::uint8_t>& data, const std::vector<std::string>& keys) {
    applyKeys(data, keys, false);
    return data;
}

// XOR undoes itself, so the same keys that encoded the bytes restore them.
std::vector<std::uint8_t>& DataUtils::Decode(std::vector<std::uint8_t>& data, const std::vector<std::string>& keys) {
    applyKeys(data, keys, true);
    return data;
}

std::string DataUtils::Encode(std::string_view data, const std::vector<std::string>& keys) {
    std::vector<std::uint8_t> bytes(data.begin(), data.end());
    return TextEncoding::DecodeUtf8(Encode(bytes, keys));
}

std::string DataUtils::Decode(std::string_view data, const std::vector<std::string>& keys) {
    std::vector<std::uint8_t> bytes(data.begin(), data.end());
    return TextEncoding::DecodeUtf8(Decode(bytes, keys));
}

// The key starts at data.size() % m, not at 0: five bytes under a three-byte key use key bytes 2,
// 0, 1, 2, 0. Decoding therefore needs the whole buffer at its encoded length.
std::vector<std::uint8_t>& DataUtils::XorEncode(std::vector<std::uint8_t>& data, std::span<const std::uint8_t> key) {
    // Checked even for empty data, as the modulo below would otherwise divide by zero.
    if (key.empty()) throw std::out_of_range("DataUtils XOR key is empty");
    const std::size_t m = key.size();
    for (std::size_t i = 0, ki = data.size() % m; i < data.size(); ++i) {
        data[i] ^= key[ki];
        if (++ki == m) ki = 0;
    }
    return data;
}

std::optional<std::vector<std::uint8_t>>& DataUtils::XorEncode(std::optional<std::vector<std::uint8_t>>& data,
                                                               std::span<const std::uint8_t> key) {
    // Without a value nothing happens, and the key is not checked either.
    if (data) XorEncode(*data, key);
    return data;
}

// The length does not change, so a second pass starts at the same key byte and cancels the first.
std::vector<std::uint8_t>& DataUtils::XorDecode(std::vector<std::uint8_t>& data, std::span<const std::uint8_t> key) {
    return XorEncode(data, key);
}

std::optional<std::vector<std::uint8_t>>& DataUtils::XorDecode(std::optional<std::vector<std::uint8_t>>& data,
                                                               std::span<const std::uint8_t> key) {
    return XorEncode(data, key);
}

// A negative size means up to the end: of 10 bytes, start 4 takes 6 with size -1 and also with
// size 20. A start outside the data gives 0.
std::uint32_t DataUtils::Crc32(std::span<const std::uint8_t> data, std::int32_t start, std::int32_t size) {
    if (data.empty() || start < 0 || static_cast<std::size_t>(start) >= data.size()) return 0;
    const std::size_t rest = data.size() - static_cast<std::size_t>(start);
    // A range that runs past the end is clipped rather than read out of bounds.
    const std::size_t count = size < 0 ? rest : std::min(rest, static_cast<std::size_t>(size));
    const std::uint32_t crc = Crc32Stream::Update(0, data.subspan(static_cast<std::size_t>(start), count));
    // 0 is the answer for a missing range, so a CRC that comes out as 0 is reported as 1.
    return crc == 0 ? 1 : crc;
}

std::uint32_t DataUtils::Crc32(const std::string& filename) {
    Crc32Stream crc;
    IOUtils::ReadFileChunks(filename, DIGEST_CHUNK_SIZE, [&crc](std::span<const std::uint8_t> chunk) { crc.Update(chunk); });
    return crc.Value();
}

std::string DataUtils::Sha256(std::span<const std::uint8_t> data) {
    Sha256Stream sha;
    sha.Update(data);
    return sha.Finish();
}

std::optional<std::string> DataUtils::Sha256(const std::string& filename) {
    Sha256Stream sha;
    const auto read =
        IOUtils::ReadFileChunks(filename, DIGEST_CHUNK_SIZE, [&sha](std::span<const std::uint8_t> chunk) { sha.Update(chunk); });
    // An unsuccessful read drops the partial hash instead of returning it as the file's digest.
    if (!read) return std::nullopt;
    return sha.Finish();
}

} // namespace Tech::Vesk::Utils
