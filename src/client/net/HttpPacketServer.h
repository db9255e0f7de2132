#pragma once
// HttpPacketServer: the game code's channel to its game server. A request
// posts game data packets as Base64 text (one text per packet, written back
// to back), optionally followed by one space and an extra text; the response
// carries one Base64 text of its packets, optionally followed by one space
// and its own extra text. Transport, retries and logging are WebUtils::Post's.
//
//   HttpPacketServer server("https://game.example.org/gate");
//   HttpPacketResult result = co_await server.Request(1001, 0, R"({"level":3})", std::nullopt);
//
// Any number of requests may be in flight on one object, and the object may
// go before they end. Main thread only; awaiting code resumes there.

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/Task.h"
#include "client/net/HttpPacketResult.h"
#include "lite/data/GameDataPacket.h"

namespace Tech::Vesk::Net {

class HttpPacketServer {
public:
    explicit HttpPacketServer(std::string Url) : url_(std::move(Url)) {}

    /// The server endpoint.
    const std::string& Url() const noexcept { return url_; }

    /// Sends `packets` (none: only the extra text). Each packet's Time is set
    /// to GameTime::GetUniqueMSTimeStamp() first, so the caller's packets change.
    Client::Task<HttpPacketResult> Request(std::span<GameDataPacket> packets, std::optional<std::string> extra = std::nullopt);
    /// Sends the one packet.
    Client::Task<HttpPacketResult> Request(GameDataPacket& packet, std::optional<std::string> extra = std::nullopt);
    /// Sends a new packet with Code, Info and Data (Sign 0).
    Client::Task<HttpPacketResult> Request(int32_t code, int32_t info, std::optional<std::vector<uint8_t>> data,
                                           std::optional<std::string> extra = std::nullopt);
    /// Sends a new packet whose Data is the UTF-8 bytes of `text`.
    Client::Task<HttpPacketResult> Request(int32_t code, int32_t info, std::string_view text,
                                           std::optional<std::string> extra = std::nullopt);
    /// Sends the compact text of `json` ("{}" for a JSON null) as the packet
    /// data; the result is the first response packet's data parsed as JSON,
    /// or none when the response has no packet or the first one no data.
    template <std::same_as<nlohmann::json> Json>
    Client::Task<std::optional<nlohmann::json>> Request(int32_t code, int32_t info, const Json& json,
                                                        std::optional<std::string> extra = std::nullopt) {
        return requestJson(code, info, json, std::move(extra));
    }
    /// Posts a ready body text and parses the response (internal).
    Client::Task<HttpPacketResult> RequestAsync(std::optional<std::string> postData);

private:
    Client::Task<std::optional<nlohmann::json>> requestJson(int32_t code, int32_t info, const nlohmann::json& json,
                                                            std::optional<std::string> extra);

    std::string url_;
};

} // namespace Tech::Vesk::Net
