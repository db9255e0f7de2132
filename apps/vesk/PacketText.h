#pragma once
// The text of a packet body on the game server's HTTP channel: the Base64
// text of packets back to back, then optionally one space and an extra text.
// A client writes one padded Base64 text per packet, one after another; the
// development server answers with one text. Read by `vesk serve` and `vesk packet`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Cli {

/// A packet body split at its first space.
struct PacketBody {
    std::string packets;              ///< the Base64 text of the packets
    std::optional<std::string> extra; ///< what follows the space, if there is one
};

PacketBody SplitPacketBody(std::string_view body);

/// The bytes of one or more padded Base64 texts written one after another:
/// each run of "=" ends a text. Throws std::invalid_argument for text that
/// is not Base64.
std::vector<std::uint8_t> DecodePacketText(std::string_view text);

} // namespace Tech::Vesk::Cli
