/*
 * Checks CRC-32 and SHA-256 where a fast implementation can go wrong: a checksum that happens to
 * be zero, long data of odd length, and data fed in pieces. The streams are compared with the
 * one-shot functions of DataUtils, and the one-shot CRC in turn with a simple bit loop written out
 * here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lite/data/utils/DataUtils.h"
#include "lite/data/utils/Digests.h"

namespace Tech::Vesk::Utils {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

/// 100,003 bytes: long enough for the vectorised paths, odd enough for their tails.
Bytes noise() {
    Bytes data(100'003);
    // A xorshift generator with a fixed seed, so each run sees the same bytes. The seed must not
    // be 0, because the shifts would then yield 0 for ever.
    std::uint32_t x = 2463534242u;
    for (auto& b : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return data;
}

/// Four bytes whose CRC-32 is 0.
const Bytes kZeroCrc{0x9D, 0x0A, 0xD9, 0x6D};

// Since 0 means no data, a real CRC of 0 is reported as 1 by both Crc32 and Value(). The static
// Update works on the raw checksum and leaves it at 0.
TEST(DataUtilsCrc32, ACrcOfZeroIsReportedAsOne) {
    EXPECT_EQ(DataUtils::Crc32(kZeroCrc, 0, -1), 1u);
    EXPECT_NE(DataUtils::Crc32(kZeroCrc, 0, 3), 1u);
    Crc32Stream crc;
    crc.Update(kZeroCrc);
    EXPECT_EQ(crc.Value(), 1u);
    EXPECT_EQ(Crc32Stream::Update(0, kZeroCrc), 0u) << "the raw form is the plain CRC";
}

TEST(DataUtilsCrc32, AgreesWithABitwiseCrcOverLongData) {
    // The textbook loop over the reflected polynomial, as the floor of correctness.
    const Bytes data = noise();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t b : data) {
        crc ^= b;
        // 0u - (crc & 1u) is all ones if the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    EXPECT_EQ(DataUtils::Crc32(data, 0, -1), ~crc);
}

struct Split {
    const char* name;
    std::vector<std::size_t> pieces; ///< lengths fed in turn; the rest goes last
};

void PrintTo(const Split& c, std::ostream* os) { *os << c.name; }

class DigestStreams : public ::testing::TestWithParam<Split> {};

TEST_P(DigestStreams, GiveTheOneShotValueWhateverThePieces) {
    const Bytes data = noise();
    Crc32Stream crc;
    Sha256Stream sha;
    std::size_t at = 0;
    for (const std::size_t n : GetParam().pieces) {
        crc.Update(std::span(data).subspan(at, n));
        sha.Update(std::span(data).subspan(at, n));
        at += n;
    }
    // Feeds what the pieces left over: 1,699 bytes after 24 times 4096, or the whole data for an
    // empty list. The pieces must not add up to more than the data, or subspan would leave its
    // range.
    crc.Update(std::span(data).subspan(at));
    sha.Update(std::span(data).subspan(at));
    EXPECT_EQ(crc.Value(), DataUtils::Crc32(data, 0, -1));
    EXPECT_EQ(crc.Size(), data.size());
    EXPECT_EQ(sha.Finish(), DataUtils::Sha256(data));
}

INSTANTIATE_TEST_SUITE_P(Cases, DigestStreams,
                         ::testing::Values(Split{"Whole", {}}, Split{"EmptyPiecesBetween", {0, 1, 0, 0, 7}},
                                           Split{"OddPieces", {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 65'521}},
                                           Split{"ChunksOf4096", std::vector<std::size_t>(24, 4096)}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Finish() also resets the stream, so the last call gives the digest of empty input again.
TEST(DigestStreams, NothingFedIsNoDataAndFinishStartsOver) {
    Crc32Stream crc;
    EXPECT_EQ(crc.Value(), 0u);
    crc.Update(Bytes{});
    EXPECT_EQ(crc.Value(), 0u);
    Sha256Stream sha;
    EXPECT_EQ(sha.Finish(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    sha.Update(bytesOf("ab"));
    sha.Update(bytesOf("c"));
    EXPECT_EQ(sha.Finish(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha.Finish(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

} // namespace
} // namespace Tech::Vesk::Utils
