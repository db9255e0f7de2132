// GameDataPacket: the packet wire format.
#include "lite/data/GameDataPacket.h"

#include <fmt/format.h>

#include <atomic>

#include "lite/core/FacadeContext.h"
#include "lite/core/ThreadSafety.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/utils/DataUtils.h"
#include "lite/data/utils/StringUtils.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Net {

using Logger::Log;
using Utils::DataUtils;

namespace {

// Packets are made on any thread.
struct PacketTimeState {
    static constexpr FacadeInfo Facade{"GameDataPacket", FacadeLayer::Lite, FacadeThreads::Any};
    Mutex lock;
    std::int64_t lastTime VESK_GUARDED_BY(lock) = 0;
    // The clock base of lastTime: the server offset in force when it was given.
    std::int64_t offset VESK_GUARDED_BY(lock) = 0;
    std::atomic<std::int32_t> maxPacketLength{GameDataPacket::DEFAULT_MAX_PACKET_LENGTH};
};

PacketTimeState& state() { return FacadeContext<PacketTimeState>::Get(); }

} // namespace

std::int64_t GameDataPacket::LastTime() {
    PacketTimeState& s = state();
    LockGuard guard(s.lock);
    return s.lastTime;
}

std::int32_t GameDataPacket::MaxPacketLength() { return state().maxPacketLength.load(std::memory_order_relaxed); }

void GameDataPacket::MaxPacketLength(std::int32_t bytes) {
    state().maxPacketLength.store(bytes, std::memory_order_relaxed);
}

void GameDataPacket::LastTime(std::int64_t ms) {
    PacketTimeState& s = state();
    LockGuard guard(s.lock);
    s.lastTime = ms;
}

GameDataPacket::GameDataPacket() {
    // "Equal to the last time, add one" alone repeats a time as soon as three
    // packets share a millisecond (t, t + 1, then t again); strictly greater
    // than the last time keeps every time unique and increasing. Only while
    // the clock keeps its base, though: after a correction moved it back,
    // "greater than the last" would keep every time ahead of the server's
    // clock until it caught up (up to an hour and more).
    PacketTimeState& s = state();
    LockGuard guard(s.lock);
    std::int64_t offset = 0;
    std::int64_t now = 0;
    do {
        offset = Utils::TimeUtils::TIME_MS_OFFSET();
        now = Utils::TimeUtils::GetMSTimeStamp();
    } while (offset != Utils::TimeUtils::TIME_MS_OFFSET());
    Time = offset != s.offset || now > s.lastTime ? now : s.lastTime + 1;
    s.offset = offset;
    s.lastTime = Time;
}

GameDataPacket::GameDataPacket(std::int32_t check, std::int64_t time, std::int32_t code, std::int32_t info,
                               std::optional<std::vector<std::uint8_t>> data)
    : Sign(check), Time(time), Code(code), Info(info), Data(std::move(data)) {}

void GameDataPacket::SetStringData(std::string_view str) { Data = Utils::StringUtils::ToBytes(str); }

std::optional<std::string> GameDataPacket::GetStringData() const {
    if (!Data || Data->empty()) return std::nullopt;
    return Utils::StringUtils::FromBytes(*Data);
}

void GameDataPacket::ToBytes(Utils::ByteOutputStream& stream) const {
    DataUtils::Write(stream, DataSize(), false);
    DataUtils::Write(stream, Sign, false);
    DataUtils::Write(stream, Time, false);
    DataUtils::Write(stream, Code, false);
    DataUtils::Write(stream, Info, false);
    if (Data) DataUtils::Write(stream, std::span<const std::uint8_t>(*Data));
}

std::vector<std::uint8_t> GameDataPacket::ToBytes() const {
    Utils::ByteOutputStream stream(static_cast<std::size_t>(AllSize()));
    ToBytes(stream);
    return stream.Release();
}

std::optional<GameDataPacket> GameDataPacket::From(Data::ByteBuffer* buffer, bool autoRemove) {
    if (!buffer || buffer->Size() < HEADER_SIZE) return std::nullopt;
    const std::span<const std::uint8_t> bytes = buffer->Bytes();
    std::int32_t pos = 0;
    const std::int32_t n = DataUtils::ReadInt32(bytes, pos, false);
    if (n < 0) {
        Log::Error(fmt::format("Bad packet length {0}, {1} bytes dropped", n, buffer->Size()));
        buffer->Clear();
        return std::nullopt;
    }
    if (const std::int32_t max = MaxPacketLength(); n > max) {
        Log::Error(fmt::format("Packet length {0} is above the maximum of {1}, {2} bytes dropped", n, max, buffer->Size()));
        buffer->Clear();
        return std::nullopt;
    }
    if (buffer->Size() - HEADER_SIZE < n) return std::nullopt;
    GameDataPacket packet(0, 0, 0, 0, std::nullopt);
    packet.Sign = DataUtils::ReadInt32(bytes, pos, false);
    packet.Time = DataUtils::ReadInt64(bytes, pos, false);
    packet.Code = DataUtils::ReadInt32(bytes, pos, false);
    packet.Info = DataUtils::ReadInt32(bytes, pos, false);
    packet.Data = DataUtils::ReadBytes(bytes, n, pos);
    if (autoRemove) buffer->Remove(HEADER_SIZE + n);
    return packet;
}

} // namespace Tech::Vesk::Net
