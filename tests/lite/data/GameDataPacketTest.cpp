#include <gtest/gtest.h>

#include <string>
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
    const GameDataPacket packet(1, 2, 3, 4, Bytes{0x41, 0x42});
    EXPECT_EQ(packet.ToBytes(), (Bytes{0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0x41, 0x42}));
    EXPECT_EQ(packet.AllSize(), 26);
    const GameDataPacket negative(-2, -1, INT32_MIN, 0x01020304, std::nullopt);
    EXPECT_EQ(negative.ToBytes(), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0x80, 0, 0, 0, 1, 2, 3, 4}));
    Utils::ByteOutputStream stream;
    stream.WriteByte(9);
    packet.ToBytes(stream);
    EXPECT_EQ(stream.Length(), 27u);
}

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
    buffer.Write(bytes, 0, 30);
    EXPECT_FALSE(GameDataPacket::From(buffer, true));
    EXPECT_EQ(buffer.Size(), 30);
    buffer.Write(bytes, 30, 10);
    const auto packet = GameDataPacket::From(buffer, true);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->Data, Bytes(16, 0x5A));
    EXPECT_EQ(buffer.Size(), 0);
    ByteBuffer header;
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
        bytes[0] = 0xFF; // length -16777210
        ByteBuffer buffer(bytes);
        LogCapture log;
        EXPECT_FALSE(GameDataPacket::From(buffer, autoRemove));
        EXPECT_EQ(buffer.Size(), 0);
        EXPECT_EQ(log.messages(VeskLogType::Error), Strings{"Bad packet length -16777210, 30 bytes dropped"});
        EXPECT_FALSE(GameDataPacket::From(buffer, autoRemove));
    }
}

TEST(GameDataPacket, TheLargestLengthIsJustIncomplete) {
    Bytes bytes = GameDataPacket(1, 2, 3, 4, Bytes{9}).ToBytes();
    bytes[0] = 0x7F;
    bytes[1] = bytes[2] = bytes[3] = 0xFF;
    ByteBuffer buffer(bytes);
    LogCapture log;
    EXPECT_FALSE(GameDataPacket::From(buffer, true));
    EXPECT_EQ(buffer.Size(), 25);
    EXPECT_EQ(log.Count(), 0);
}

TEST(GameDataPacket, TextPayloads) {
    GameDataPacket packet(0, 0, 0, 0, std::nullopt);
    EXPECT_EQ(packet.GetStringData(), std::nullopt);
    packet.SetStringData("h\xC3\xA9llo");
    EXPECT_EQ(packet.Data, (Bytes{'h', 0xC3, 0xA9, 'l', 'l', 'o'}));
    EXPECT_EQ(packet.GetStringData(), "h\xC3\xA9llo");
    packet.SetStringData("");
    EXPECT_EQ(packet.Data, Bytes{});
    EXPECT_EQ(packet.GetStringData(), std::nullopt);
    packet.SetStringData(static_cast<const char*>(nullptr));
    EXPECT_EQ(packet.Data, Bytes{});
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
    // clock set back) still gives each packet a later time than the one before.
    const std::int64_t ahead = before + 3'600'000;
    GameDataPacket::LastTime(ahead);
    const GameDataPacket a, b, c;
    EXPECT_EQ(a.Time, ahead + 1);
    EXPECT_EQ(b.Time, ahead + 2);
    EXPECT_EQ(c.Time, ahead + 3);
}

} // namespace
} // namespace Tech::Vesk::Net
