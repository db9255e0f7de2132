/*
 * Covers the XOR scrambling and the digests of DataUtils, in memory and on files. Several XOR
 * tests start from zero bytes: zero XOR key is the key itself, so the result shows which key byte
 * was used at which place. The digest tests compare with published check values and pin down how
 * ranges, empty data and missing files are reported. The file tests use a fixture with a directory
 * of its own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lite/data/utils/DataUtils.h"

namespace Tech::Vesk::Utils {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The cast wraps each value modulo 256, and since 37 is odd the first 256 bytes contain each byte
// value once. The length 257 is prime, so a key of several bytes always ends in the middle of a
// cycle.
Bytes sample() {
    Bytes data;
    for (int i = 0; i < 257; ++i) data.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    return data;
}

// On zeros the result is the key stream: "abc" is applied as "cba" and starts again after three
// bytes.
TEST(DataUtilsCodec, EachKeyIsReversedAndCyclesFromIndexZero) {
    Bytes zeros(5, 0);
    DataUtils::Encode(zeros, {"abc"});
    EXPECT_EQ(zeros, bytesOf("cbacb"));

    Bytes data(6, 0);
    DataUtils::Encode(data, {"ab", "xyz"});
    // "ab" reversed is "ba", "xyz" reversed is "zyx"; they cycle on their own.
    Bytes expected;
    // Byte 3, for example, is 'a' ^ 'z': the short key stands at index 1 while the long one is
    // back at 0.
    for (std::size_t i = 0; i < 6; ++i)
        expected.push_back(static_cast<std::uint8_t>("ba"[i % 2] ^ "zyx"[i % 3]));
    EXPECT_EQ(data, expected);
}

// XOR with the same bytes cancels itself out. Encode and Decode therefore give the same result on
// the same input, and a second Encode restores the first.
TEST(DataUtilsCodec, EncodingTwiceRestoresAndDecodeIsTheSameMapping) {
    const std::vector<std::string> keys{"k3y", "another longer key", "x"};
    Bytes data = sample();
    Bytes& same = DataUtils::Encode(data, keys);
    EXPECT_EQ(&same, &data); // in place
    EXPECT_NE(data, sample());
    Bytes decoded = sample();
    DataUtils::Decode(decoded, keys);
    EXPECT_EQ(decoded, data);
    DataUtils::Encode(data, keys);
    EXPECT_EQ(data, sample());
}

// The accented letter has two UTF-8 bytes and the emoji four, yet each becomes a single '?', which
// makes a key of four bytes. Counting bytes or UTF-16 units instead would shift the key and change
// the result.
TEST(DataUtilsCodec, KeyCharactersBeyondAsciiCountAsQuestionMarks) {
    Bytes a = sample(), b = sample();
    DataUtils::Encode(a, {"k\xC3\xA9y\xF0\x9F\x98\x80"}); // "kéy😀": one byte per character
    DataUtils::Encode(b, {"k?y?"});
    EXPECT_EQ(a, b);
}

// The string forms return a new string and leave their argument alone, so text can serve as the
// reference at the end.
TEST(DataUtilsCodec, TextFormsRestoreAsciiText) {
    const std::vector<std::string> keys{"save", "slot7"};
    const std::string text = "{\"gold\":120,\"name\":\"Ann\"}";
    const std::string scrambled = DataUtils::Encode(text, keys);
    EXPECT_NE(scrambled, text);
    EXPECT_EQ(DataUtils::Decode(scrambled, keys), text);
}

// An empty key has no byte to cycle through. A usable key before it in the list does not help, the
// call still throws. What data contains after the throw is not specified here.
TEST(DataUtilsCodec, AnEmptyKeyIsACallerError) {
    Bytes data{1, 2};
    EXPECT_THROW(DataUtils::Encode(data, {"ok", ""}), std::out_of_range);
    EXPECT_THROW(DataUtils::XorEncode(data, Bytes{}), std::out_of_range);
}

// Five bytes and a key of three start at key index 5 % 3 = 2. The key stream thus depends on the
// length of the data, and a cut-off part may not decode on its own.
TEST(DataUtilsXor, TheKeyPositionStartsAtDataLengthModKeyLength) {
    Bytes data(5, 0);
    DataUtils::XorEncode(data, Bytes{10, 20, 30});
    EXPECT_EQ(data, (Bytes{30, 10, 20, 30, 10})); // key bytes 2, 0, 1, 2, 0
}

// Here 257 % 16 = 1, so the key of sixteen bytes starts at its second byte.
TEST(DataUtilsXor, IsItsOwnInverseInPlace) {
    const Bytes key{0x5A, 0x01, 0xFF, 0x80, 0x33, 0x10, 0x00, 0x7E, 1, 2, 3, 4, 5, 6, 7, 8};
    Bytes data = sample();
    EXPECT_EQ(&DataUtils::XorEncode(data, key), &data);
    EXPECT_NE(data, sample());
    DataUtils::XorDecode(data, key);
    EXPECT_EQ(data, sample());
}

// An absent value passes through as absent. With two bytes and a key of two, the start is 2 % 2 =
// 0, so the zeros turn into the key in its normal order.
TEST(DataUtilsXor, NoDataStaysNoData) {
    std::optional<Bytes> none;
    EXPECT_FALSE(DataUtils::XorEncode(none, Bytes{1}).has_value());
    std::optional<Bytes> some = Bytes{0, 0};
    EXPECT_EQ(DataUtils::XorDecode(some, Bytes{7, 9}), (Bytes{7, 9}));
}

// The arguments after the data are the start and the length; -1 takes everything up to the end.
TEST(DataUtilsCrc32, MatchesTheStandardCheckValues) {
    EXPECT_EQ(DataUtils::Crc32(bytesOf("123456789"), 0, -1), 0xCBF43926u);
    EXPECT_EQ(DataUtils::Crc32(bytesOf("a"), 0, -1), 0xE8B7BE43u);
    EXPECT_EQ(DataUtils::Crc32(bytesOf("abc"), 0, -1), 0x352441C2u);
}

TEST(DataUtilsCrc32, CoversTheRequestedRange) {
    const Bytes digits = bytesOf("123456789");
    EXPECT_EQ(DataUtils::Crc32(digits, 2, -1), 0x4E337267u); // "3456789"
    EXPECT_EQ(DataUtils::Crc32(digits, 2, -1), DataUtils::Crc32(bytesOf("3456789"), 0, -1));
    EXPECT_EQ(DataUtils::Crc32(digits, 0, 4), 0x9BE3E0A3u); // "1234"
    // A range running past the end is clipped, never read out of bounds.
    EXPECT_EQ(DataUtils::Crc32(digits, 2, 100), 0x4E337267u);
}

// A result of 0 stands for nothing to read: no data, a start at the end, or a negative start.
TEST(DataUtilsCrc32, ZeroMeansNoData) {
    const Bytes digits = bytesOf("123456789");
    EXPECT_EQ(DataUtils::Crc32(Bytes{}, 0, -1), 0u);
    EXPECT_EQ(DataUtils::Crc32(digits, 9, -1), 0u);
    EXPECT_EQ(DataUtils::Crc32(digits, -1, -1), 0u);
    // The CRC of an empty range is 0 and therefore reported as 1.
    EXPECT_EQ(DataUtils::Crc32(digits, 3, 0), 1u);
}

// Empty data is valid input here and has a digest of its own, unlike the CRC, which reports it as
// 0.
TEST(DataUtilsSha256, MatchesTheStandardVectors) {
    EXPECT_EQ(DataUtils::Sha256(bytesOf("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(DataUtils::Sha256(Bytes{}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The process id in the directory name keeps test processes that run side by side apart.
class DataUtilsFileDigest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("vesk-digest-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, std::string_view text) {
        const auto path = dir_ / name;
        // The stream is a temporary and closes at the end of this statement, so the content is in
        // the file before its name is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::filesystem::path dir_;
};

// A missing file gives 0 as CRC and an absent value as SHA-256.
TEST_F(DataUtilsFileDigest, DigestsTheFileOrReportsItMissing) {
    const std::string file = write("digits.bin", "123456789");
    EXPECT_EQ(DataUtils::Crc32(file), 0xCBF43926u);
    EXPECT_EQ(DataUtils::Sha256(write("abc.bin", "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string missing = (dir_ / "missing.bin").string();
    EXPECT_EQ(DataUtils::Crc32(missing), 0u);
    EXPECT_FALSE(DataUtils::Sha256(missing).has_value());
}

} // namespace
} // namespace Tech::Vesk::Utils
