#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lite/data/GameDataPacket.h"

namespace Tech::Vesk::Net {

/// What one packet request to the game server brought back.
struct HttpPacketResult {
    std::vector<GameDataPacket> Packets;  ///< in the order they came; empty at construction
    std::optional<std::string> Extra;     ///< the response's extra text; none unless it carried one
};

} // namespace Tech::Vesk::Net
