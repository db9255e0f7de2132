/*
 * Splits a packet body at its first space and joins the bytes of its back-to-back Base64 texts
 * into one vector.
 */
#include "PacketText.h"

#include <algorithm>

#include "lite/data/utils/Base64.h"

namespace Tech::Vesk::Cli {

PacketBody SplitPacketBody(std::string_view body) {
    const std::size_t space = body.find(' ');
    if (space == std::string_view::npos) return {std::string(body), std::nullopt};
    return {std::string(body.substr(0, space)), std::string(body.substr(space + 1))};
}

std::vector<std::uint8_t> DecodePacketText(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('=', start);
        // The whole run of "=" closes a text: "QQ==Qg==" is cut at 4, then at 8, where min turns
        // npos into the size.
        end = end == std::string_view::npos ? text.size() : std::min(text.find_first_not_of('=', end), text.size());
        const std::vector<std::uint8_t> part = Utils::Base64::Decode(text.substr(start, end - start));
        bytes.insert(bytes.end(), part.begin(), part.end());
        start = end;
    }
    return bytes;
}

} // namespace Tech::Vesk::Cli
