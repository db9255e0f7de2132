#pragma once
// GameDataPacket: one binary packet of the game server's protocol. On the
// wire (all integers big-endian, two's complement), packets back to back:
//
//   offset 0  4 bytes  payload length n
//          4  4 bytes  Sign
//          8  8 bytes  Time (ms)
//         16  4 bytes  Code
//         20  4 bytes  Info
//         24  n bytes  Data
//
// A frame whose length field is negative or above MaxPacketLength can never
// be re-synchronised: From logs it, drops the buffer's contents and returns
// none, so a corrupt or hostile stream cannot make the reader buffer without
// end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lite/data/ByteBuffer.h"
#include "lite/data/utils/ByteOutputStream.h"

namespace Tech::Vesk::Net {

/// One packet: a 24-byte header and a payload.
class GameDataPacket {
public:
    /// Bytes of the header.
    static constexpr std::int32_t HEADER_SIZE = 24;
    /// MaxPacketLength's default: 16 MiB.
    static constexpr std::int32_t DEFAULT_MAX_PACKET_LENGTH = 16 << 20;
    /// The largest payload length a header may declare, bytes; a larger one
    /// makes From refuse the stream. Settable at any time; 16 MiB by default.
    /// The longest packet a stream may declare (bytes); a setting, any thread.
    static std::int32_t MaxPacketLength();
    static void MaxPacketLength(std::int32_t bytes);
    /// The time given to the latest packet made by the default constructor, ms.
    static std::int64_t LastTime();
    static void LastTime(std::int64_t ms);

    /// Set by the sender and carried unchanged; 0 by default.
    std::int32_t Sign = 0;
    /// Millisecond time stamp; 0 by default.
    std::int64_t Time = 0;
    /// Message code; 0 by default.
    std::int32_t Code = 0;
    /// Additional value; 0 by default.
    std::int32_t Info = 0;
    /// Payload; none by default.
    std::optional<std::vector<std::uint8_t>> Data;

    /// Time = now (TimeUtils::GetMSTimeStamp), made strictly greater than
    /// the time given before within one clock base, so packets made in one
    /// millisecond still differ and keep their order. A correction of the
    /// clock (TimeUtils::AdjustMSTime) starts a new base: the next packet
    /// takes the corrected now, even when that lies before the last time.
    /// Other fields empty. Any thread.
    GameDataPacket();
    /// Every field from the arguments (`check` is the Sign).
    GameDataPacket(std::int32_t check, std::int64_t time, std::int32_t code, std::int32_t info,
                   std::optional<std::vector<std::uint8_t>> data);

    /// Data = the UTF-8 bytes of `str` (no byte order mark); empty for "".
    void SetStringData(std::string_view str);
    /// As above; a null pointer gives an empty payload.
    void SetStringData(const char* str) { SetStringData(str ? std::string_view(str) : std::string_view()); }
    /// None for no or an empty payload; else its UTF-8 decoding (invalid
    /// sequences become U+FFFD).
    std::optional<std::string> GetStringData() const;

    /// Appends the header and the payload to `stream`.
    void ToBytes(Utils::ByteOutputStream& stream) const;
    /// The packet as a new array of exactly AllSize() bytes.
    std::vector<std::uint8_t> ToBytes() const;

    /// Cuts the next packet off the front of `buffer` (removing its bytes
    /// when `autoRemove`); none for a null buffer or while the packet is
    /// incomplete, which then stays in the buffer. A declared length below 0
    /// or above MaxPacketLength is logged and clears the buffer.
    static std::optional<GameDataPacket> From(Data::ByteBuffer* buffer, bool autoRemove);
    static std::optional<GameDataPacket> From(Data::ByteBuffer& buffer, bool autoRemove) { return From(&buffer, autoRemove); }

    /// Payload length (0 for none).
    std::int32_t DataSize() const noexcept { return Data ? static_cast<std::int32_t>(Data->size()) : 0; }
    /// HEADER_SIZE + DataSize().
    std::int32_t AllSize() const noexcept { return HEADER_SIZE + DataSize(); }
};

} // namespace Tech::Vesk::Net
