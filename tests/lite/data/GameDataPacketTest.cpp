/*
 * Checks how a game packet turns into bytes and back, and how it gets its time. ToBytes writes a
 * 24-byte big-endian header and the payload; GameDataPacket::From takes packets off the front of a
 * ByteBuffer, waits for missing bytes, and empties the buffer when the declared length cannot be
 * accepted. The maximum length, the last time given and the clock offset are shared by the whole
 * process, so the tests that change the maximum or the offset put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "common/LogCapture.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/GameDataPacket.h"

namespace Tech::Vesk::Net {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Data::ByteBuffer;
using Logger::VeskLogType;
using Strings = std::vector<std::string>;
using Testing::LogCapture;

Bytes concat(const Bytes& a, const Bytes& b) {
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

TEST(GameDataPacket, SerialisesTheBigEndianHeaderAndThePayload) {
    // The header is length, Sign, Time, Code and Info, of 4, 4, 8, 4 and 4 bytes. The length
    // counts the payload alone: 2 here, although the whole packet has 26 bytes.
    const GameDataPacket packet(1, 2, 3, 4, Bytes{0x41, 0x42});
    EXPECT_EQ(packet.ToBytes(), (Bytes{0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0x41, 0x42}));
    EXPECT_EQ(packet.AllSize(), 26);
    const GameDataPacket negative(-2, -1, INT32_MIN, 0x01020304, std::nullopt);
    EXPECT_EQ(negative.ToBytes(), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0x80, 0, 0, 0, 1, 2, 3, 4}));
    // Writing to a stream appends: the byte already there stays, and 1 + 26 makes 27.
    Utils::ByteOutputStream stream;
    stream.WriteByte(9);
    packet.ToBytes(stream);
    EXPECT_EQ(stream.Length(), 27u);
}

// The wire has no mark for a missing payload. Both a missing and an empty one are sent as length
// 0, so nullopt comes back as an empty vector.
TEST(GameDataPacket, APacketWithoutPayloadComesBackWithAnEmptyOne) {
    const GameDataPacket packet(7, 8, 9, 10, std::nullopt);
    ASSERT_EQ(packet.ToBytes().size(), 24u);
    ByteBuffer buffer(packet.ToBytes());
    const auto back = GameDataPacket::From(buffer, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Data, Bytes{});
    EXPECT_EQ(back->Sign, 7);
    EXPECT_EQ(back->Time, 8);
    EXPECT_EQ(back->Code, 9);
    EXPECT_EQ(back->Info, 10);
    EXPECT_EQ(buffer.Size(), 0);
}

TEST(GameDataPacket, AnIncompletePacketStaysUntilItsRestArrives) {
    const Bytes bytes = GameDataPacket(1, 2, 3, 4, Bytes(16, 0x5A)).ToBytes();
    ASSERT_EQ(bytes.size(), 40u);
    ByteBuffer buffer;
    // The first 30 bytes hold the full header but only 6 of the 16 payload bytes. From must leave
    // them all in place, or the rest arriving later could not complete the packet.
    buffer.Write(bytes, 0, 30);
    EXPECT_FALSE(GameDataPacket::From(buffer, true));
    EXPECT_EQ(buffer.Size(), 30);
    buffer.Write(bytes, 30, 10);
    const auto packet = GameDataPacket::From(buffer, true);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->Data, Bytes(16, 0x5A));
    EXPECT_EQ(buffer.Size(), 0);
    ByteBuffer header;
    // One byte short of a header, so there is nothing to build a packet from even though the
    // length field is already there.
    header.Write(bytes, 0, 23);
    EXPECT_FALSE(GameDataPacket::From(header, true));
    EXPECT_FALSE(GameDataPacket::From(nullptr, true));
}

TEST(GameDataPacket, PacketsBackToBackComeOutInOrder) {
    GameDataPacket first(0, 100, 1, 0, std::nullopt);
    first.SetStringData("first");
    GameDataPacket second(0, 200, 2, 0, std::nullopt);
    second.SetStringData("second");
    ByteBuffer buffer(concat(first.ToBytes(), second.ToBytes()));
    // With false the packet is only looked at: both packets stay in the buffer, and the next call
    // returns the first one again.
    const auto peeked = GameDataPacket::From(buffer, false);
    ASSERT_TRUE(peeked);
    EXPECT_EQ(peeked->Code, 1);
    EXPECT_EQ(buffer.Size(), first.AllSize() + second.AllSize());
    const auto a = GameDataPacket::From(buffer, true);
    const auto b = GameDataPacket::From(buffer, true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetStringData(), "first");
    EXPECT_EQ(b->GetStringData(), "second");
    EXPECT_EQ(b->Time, 200);
    EXPECT_FALSE(GameDataPacket::From(buffer, true));
}

TEST(GameDataPacket, ANegativeLengthDropsTheBufferWithoutReadingIt) {
    for (const bool autoRemove : {true, false}) {
        Bytes bytes = GameDataPacket(1, 2, 3, 4, Bytes{1, 2, 3, 4, 5, 6}).ToBytes();
        // The length bytes become FF 00 00 06, which as a signed number is -16777216 + 6 =
        // -16777210. The buffer holds 24 + 6 = 30 bytes, the count given in the log.
        bytes[0] = 0xFF; // length -16777210
        ByteBuffer buffer(bytes);
        LogCapture log;
        EXPECT_FALSE(GameDataPacket::From(buffer, autoRemove));
        // The buffer is emptied even when autoRemove is false, unlike with a good packet.
        EXPECT_EQ(buffer.Size(), 0);
        EXPECT_EQ(log.messages(VeskLogType::Error), Strings{"Bad packet length -16777210, 30 bytes dropped"});
        EXPECT_FALSE(GameDataPacket::From(buffer, autoRemove));
    }
}

struct LengthCase {
    // Also the test's name in gtest, which accepts just letters, digits and underscores there.
    const char* name;
    std::int32_t max;    ///< MaxPacketLength
    std::int32_t length; ///< declared in the header; one payload byte follows
    Strings errors;      ///< empty: the packet is just incomplete and stays
};

// gtest finds this by its name and shows the case's name instead of a dump of its bytes.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class GameDataPacketLength : public ::testing::TestWithParam<LengthCase> {
protected:
    // Runs after a failed test too, so a lowered maximum does not reach the tests that follow.
    void TearDown() override { GameDataPacket::MaxPacketLength(GameDataPacket::DEFAULT_MAX_PACKET_LENGTH); }
};

TEST_P(GameDataPacketLength, ALengthAboveTheMaximumDropsTheBuffer) {
    GameDataPacket::MaxPacketLength(GetParam().max);
    Bytes bytes = GameDataPacket(1, 2, 3, 4, Bytes{9}).ToBytes();
    const auto length = static_cast<std::uint32_t>(GetParam().length);
    // Overwrites the length field in big-endian order: 101 becomes 0, 0, 0, 101. The real payload
    // stays one byte, so the buffer holds 25 bytes whatever the header claims.
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    ByteBuffer buffer(bytes);
    LogCapture log;
    EXPECT_FALSE(GameDataPacket::From(buffer, true));
    // An accepted length is merely incomplete and keeps its 25 bytes; one above the maximum
    // empties the buffer. The maximum itself is still accepted.
    EXPECT_EQ(buffer.Size(), GetParam().errors.empty() ? 25 : 0);
    EXPECT_EQ(log.messages(VeskLogType::Error), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameDataPacketLength,
    ::testing::Values(LengthCase{"AtTheDefaultMaximum", GameDataPacket::DEFAULT_MAX_PACKET_LENGTH, 16 << 20, {}},
                      LengthCase{"AboveTheDefaultMaximum", GameDataPacket::DEFAULT_MAX_PACKET_LENGTH, (16 << 20) + 1,
                                 {"Packet length 16777217 is above the maximum of 16777216, 25 bytes dropped"}},
                      // 2^31 - 1 would have the reader buffer for ever, and overflow its sizes at 2 GiB.
                      LengthCase{"TheLargestLength", GameDataPacket::DEFAULT_MAX_PACKET_LENGTH, INT32_MAX,
                                 {"Packet length 2147483647 is above the maximum of 16777216, 25 bytes dropped"}},
                      LengthCase{"ALowerSetting", 100, 101, {"Packet length 101 is above the maximum of 100, 25 bytes dropped"}},
                      LengthCase{"AtALowerSetting", 100, 100, {}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(GameDataPacket, APacketAtTheMaximumStillComesOut) {
    // The maximum applies to the payload, not the whole packet: 3 lets this one through although
    // it takes 27 bytes.
    GameDataPacket::MaxPacketLength(3);
    ByteBuffer buffer(GameDataPacket(1, 2, 3, 4, Bytes{7, 8, 9}).ToBytes());
    const auto packet = GameDataPacket::From(buffer, true);
    // Reset before the assertions, because a failed ASSERT_TRUE leaves the test at once and would
    // keep the limit at 3 for later ones.
    GameDataPacket::MaxPacketLength(GameDataPacket::DEFAULT_MAX_PACKET_LENGTH);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->Data, (Bytes{7, 8, 9}));
}

TEST(GameDataPacket, TextPayloads) {
    GameDataPacket packet(0, 0, 0, 0, std::nullopt);
    // A missing payload and an empty one both read as no text. Setting an empty string or a null
    // pointer still leaves an empty payload, not a missing one.
    EXPECT_EQ(packet.GetStringData(), std::nullopt);
    packet.SetStringData("h\xC3\xA9llo");
    EXPECT_EQ(packet.Data, (Bytes{'h', 0xC3, 0xA9, 'l', 'l', 'o'}));
    EXPECT_EQ(packet.GetStringData(), "h\xC3\xA9llo");
    packet.SetStringData("");
    EXPECT_EQ(packet.Data, Bytes{});
    EXPECT_EQ(packet.GetStringData(), std::nullopt);
    packet.SetStringData(static_cast<const char*>(nullptr));
    EXPECT_EQ(packet.Data, Bytes{});
    // FF cannot occur in UTF-8, so reading the text puts U+FFFD, the bytes EF BF BD, in its place.
    packet.Data = Bytes{'a', 0xFF};
    EXPECT_EQ(packet.GetStringData(), "a\xEF\xBF\xBD");
}

TEST(GameDataPacket, DefaultPacketsGetNowThenStrictlyIncreasingTimes) {
    const std::int64_t before = Utils::TimeUtils::GetMSTimeStamp();
    const GameDataPacket now;
    EXPECT_GE(now.Time, before);
    EXPECT_EQ(GameDataPacket::LastTime(), now.Time);
    EXPECT_EQ(now.Sign, 0);
    EXPECT_EQ(now.Data, std::nullopt);
    // A clock behind the last time (many packets in one millisecond, or the
    // device clock set back) still gives each packet a later time than the
    // one before while the clock keeps its base.
    const std::int64_t ahead = before + 3'600'000;
    // Puts the last time an hour ahead, 3,600,000 ms, so the clock cannot catch up during the test
    // and each new time must be the last one plus 1.
    GameDataPacket::LastTime(ahead);
    const GameDataPacket a, b, c;
    EXPECT_EQ(a.Time, ahead + 1);
    EXPECT_EQ(b.Time, ahead + 2);
    EXPECT_EQ(c.Time, ahead + 3);
}

/// Restores the server offset that a test changes.
class GameDataPacketClock : public ::testing::Test {
protected:
    void TearDown() override { Utils::TimeUtils::TIME_MS_OFFSET(offset_); }

private:
    // Read when gtest builds the fixture, which it does anew for each test, so this is the offset
    // from before the body changes it.
    std::int64_t offset_ = Utils::TimeUtils::TIME_MS_OFFSET();
};

TEST_F(GameDataPacketClock, TimesFollowTheClockAgainAfterACorrectionMovesItBack) {
    const std::int64_t server = Utils::TimeUtils::GetMSTimeStamp();
    Utils::TimeUtils::AdjustMSTime(server + 3'600'000); // an hour ahead, say a bad first reply
    const GameDataPacket early1, early2;
    EXPECT_GE(early1.Time, server + 3'600'000);
    EXPECT_GT(early2.Time, early1.Time);

    Utils::TimeUtils::AdjustMSTime(server); // corrected back
    const GameDataPacket late1, late2, late3;
    EXPECT_LT(late1.Time, early2.Time) << "not an hour ahead of the corrected clock";
    EXPECT_GE(late1.Time, server);
    // Together with the lower bound this shows that the time comes from the corrected clock and
    // not from counting on from the hour-ahead value.
    EXPECT_LE(late1.Time, Utils::TimeUtils::GetMSTimeStamp());
    EXPECT_GT(late2.Time, late1.Time);
    EXPECT_GT(late3.Time, late2.Time);
    EXPECT_EQ(GameDataPacket::LastTime(), late3.Time);
}

TEST_F(GameDataPacketClock, TimesMadeOnManyThreadsAreUniqueWithinOneBase) {
    std::vector<std::vector<std::int64_t>> times(4);
    std::vector<std::thread> threads;
    // Each thread fills its own list, so the lists need no lock. The outer vector has its full
    // size before the first thread starts, which keeps the references valid.
    for (auto& list : times)
        threads.emplace_back([&list] {
            for (int i = 0; i < 5000; ++i) list.push_back(GameDataPacket().Time);
        });
    for (auto& t : threads) t.join();
    std::vector<std::int64_t> all;
    for (const auto& list : times) {
        // Sorted order alone would let equal neighbours pass. Duplicates, within a thread or
        // between threads, are caught below: sorting all 20000 times puts equal ones side by side.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        all.insert(all.end(), list.begin(), list.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a time was given twice";
}

} // namespace
} // namespace Tech::Vesk::Net
