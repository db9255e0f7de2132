/*
 * Checks a growing byte buffer with a movable write position. Writing overwrites from the position
 * onward and extends the buffer when it passes the end.
 */
#include "lite/data/utils/ByteOutputStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Tech::Vesk::Utils {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteOutputStream, AppendsAtThePositionAndOverwritesWhenMovedBack) {
    ByteOutputStream out;
    EXPECT_EQ(out.Write(Bytes{1, 2, 3, 4}), 4u);
    // Moving back does not cut the buffer: 9 and 8 replace 2 and 3, and the 4 behind them stays.
    out.Position(1);
    EXPECT_EQ(out.Write(Bytes{9, 8}), 2u);
    EXPECT_EQ(out.Position(), 3u);
    EXPECT_EQ(out.ToArray(), (Bytes{1, 9, 8, 4}));
    out.Position(out.Length());
    out.WriteByte(5);
    EXPECT_EQ(out.ToArray(), (Bytes{1, 9, 8, 4, 5}));
}

TEST(ByteOutputStream, APositionBeyondTheEndFillsTheGapWithZeros) {
    ByteOutputStream out;
    out.WriteByte(7);
    // The length is 1, so the next write first fills indexes 1 and 2 with zeros.
    out.Position(3);
    out.WriteByte(1);
    out.Position(6);
    out.Write(Bytes{2});
    EXPECT_EQ(out.ToArray(), (Bytes{7, 0, 0, 1, 0, 0, 2}));
}

TEST(ByteOutputStream, ReleaseHandsTheBytesOverAndStartsAgain) {
    ByteOutputStream out;
    out.Write(Bytes{1, 2});
    EXPECT_EQ(out.Release(), (Bytes{1, 2}));
    EXPECT_EQ(out.Length(), 0u);
    EXPECT_EQ(out.Position(), 0u);
    out.WriteByte(3);
    EXPECT_EQ(out.ToArray(), (Bytes{3}));
}

} // namespace
} // namespace Tech::Vesk::Utils
