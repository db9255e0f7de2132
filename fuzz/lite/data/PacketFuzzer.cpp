// Byte buffer and game data packets: a stream written in pieces of any size
// is cut into the packets a plain reader of the wire format finds in it
// (a length below 0 or above the maximum drops what is buffered); each
// packet's bytes are the frame it came from; the buffer's size, bytes and
// capacity follow the growth and halving rules at every step.
//
// Input: maximum-length byte, then pieces: a length byte and that many bytes, ...

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/data/ByteBuffer.h"
#include "lite/data/GameDataPacket.h"
#include "lite/data/utils/StringUtils.h"

using namespace Tech::Vesk;
using Data::ByteBuffer;
using Fuzz::Check;
using Net::GameDataPacket;

namespace {

std::int32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int32_t>((std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
                                     (std::uint32_t{b[at + 2]} << 8) | b[at + 3]);
}

std::int64_t be64(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(be32(b, at))) << 32) |
                                     static_cast<std::uint32_t>(be32(b, at + 4)));
}

// The buffer as its rules describe it.
struct Model {
    std::vector<std::uint8_t> bytes;
    std::size_t capacity = 1024;

    void write(std::span<const std::uint8_t> data) {
        bytes.insert(bytes.end(), data.begin(), data.end());
        while (capacity < bytes.size()) capacity *= 2;
    }
    void remove(std::size_t n) {
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        while (capacity > 1024 && capacity > 2 * bytes.size()) capacity /= 2;
    }
    void clear() {
        bytes.clear();
        capacity = 1024;
    }
};

void checkSame(const ByteBuffer& buffer, const Model& model, std::string_view when) {
    Check(static_cast<std::size_t>(buffer.Size()) == model.bytes.size(),
          fmt::format("{}: size {} instead of {}", when, buffer.Size(), model.bytes.size()));
    Check(static_cast<std::size_t>(buffer.Capacity()) == model.capacity,
          fmt::format("{}: capacity {} instead of {} (size {})", when, buffer.Capacity(), model.capacity, buffer.Size()));
    Check(std::equal(model.bytes.begin(), model.bytes.end(), buffer.Bytes().begin()), std::string(when) + ": other bytes");
    Check(std::equal(model.bytes.begin(), model.bytes.end(), buffer.Buffer().begin()), std::string(when) + ": other Buffer()");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::FuzzInput input(data, size);
    const int maxByte = input.Byte();
    // Mostly the default maximum; sometimes a small one, so that refusals happen.
    const std::int32_t max = maxByte < 200 ? GameDataPacket::DEFAULT_MAX_PACKET_LENGTH : (maxByte - 200) * 4;
    GameDataPacket::MaxPacketLength(max);

    ByteBuffer buffer;
    Model model;
    while (!input.Empty()) {
        const int op = input.Byte();
        if (op >= 250) {
            // A write of a range: refused unless it lies inside a non-empty array.
            std::vector<std::uint8_t> some(static_cast<std::size_t>(op - 250));
            for (std::uint8_t& b : some) b = input.Byte();
            const int pos = input.Int(-2, 6);
            const int length = input.Int(-2, 6);
            buffer.Write(some, pos, length);
            const int n = static_cast<int>(some.size());
            if (pos >= 0 && pos < n && length >= 0 && pos + length <= n)
                model.write(std::span<const std::uint8_t>(some).subspan(static_cast<std::size_t>(pos),
                                                                      static_cast<std::size_t>(length)));
            checkSame(buffer, model, "after a write of a range");
            continue;
        }
        const std::string_view piece = input.Part().substr(0, static_cast<std::size_t>(op) * 4);
        const std::vector<std::uint8_t> bytes = Fuzz::BytesOf(piece);
        if (bytes.empty()) continue;
        buffer.Write(bytes);
        model.write(bytes);
        checkSame(buffer, model, "after a write");

        for (;;) {
            // What the plain reader expects next.
            std::optional<std::int32_t> length;
            bool refuse = false;
            if (model.bytes.size() >= 24) {
                const std::int32_t n = be32(model.bytes, 0);
                if (n < 0 || n > max) refuse = true;
                else if (model.bytes.size() - 24 >= static_cast<std::size_t>(n)) length = n;
            }
            const bool peek = (op & 1) != 0;
            std::optional<GameDataPacket> packet = GameDataPacket::From(buffer, !peek);
            if (refuse) {
                Check(!packet, "a packet came from a refused length");
                model.clear();
                checkSame(buffer, model, "after a refused length");
                break;
            }
            if (!length) {
                Check(!packet, "a packet came from an incomplete frame");
                checkSame(buffer, model, "after an incomplete frame");
                break;
            }
            Check(packet.has_value(), "a complete frame gave no packet");
            const std::size_t all = 24 + static_cast<std::size_t>(*length);
            const std::vector<std::uint8_t> frame(model.bytes.begin(), model.bytes.begin() + static_cast<std::ptrdiff_t>(all));
            Check(packet->Sign == be32(frame, 4) && packet->Time == be64(frame, 8) && packet->Code == be32(frame, 16) &&
                      packet->Info == be32(frame, 20),
                  "a packet's header fields");
            Check(packet->Data && packet->Data->size() == static_cast<std::size_t>(*length) &&
                      std::equal(packet->Data->begin(), packet->Data->end(), frame.begin() + 24),
                  "a packet's payload");
            Check(packet->ToBytes() == frame, "a packet's bytes are not its frame");
            Check(packet->AllSize() == static_cast<std::int32_t>(all), "AllSize");
            if (peek) {
                // Cut without removal: the buffer keeps the frame; cut it for real now.
                checkSame(buffer, model, "after a cut without removal");
                Check(GameDataPacket::From(buffer, true)->ToBytes() == frame, "the same frame cut twice");
            }
            model.remove(all);
            checkSame(buffer, model, "after a cut");
            // Texts survive the payload as valid UTF-8.
            if (const auto text = packet->GetStringData()) {
                GameDataPacket copy;
                copy.SetStringData(*text);
                Check(copy.GetStringData() == text, "a payload text does not survive");
            }
        }
    }
    buffer.Clear();
    model.clear();
    checkSame(buffer, model, "after Clear");
    GameDataPacket::MaxPacketLength(GameDataPacket::DEFAULT_MAX_PACKET_LENGTH);
    return 0;
}
