/*
 * Turns game packets into one body text, posts it and turns the response text back into packets.
 * The Request overloads narrow down to the one taking a span, which encodes everything before it
 * returns; RequestAsync then starts postAndParse, which owns copies of the URL and the body. The
 * JSON form goes the same way and reads the first response packet. Encoding errors and parse
 * errors both reach the caller through the task.
 */
#include "client/net/HttpPacketServer.h"

#include <exception>

#include "client/core/GameTime.h"
#include "client/net/WebUtils.h"
#include "lite/data/ByteBuffer.h"
#include "lite/data/utils/Base64.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Net {

using Client::Task;

namespace {

// Free of the server object: a request may outlive it.
Task<HttpPacketResult> postAndParse(std::string url, std::string postData) {
    HttpPacketResult result;
    const std::optional<std::vector<uint8_t>> body = co_await WebUtils::Post(url, {}, std::move(postData), {});
    // A post that failed for good and an empty response look the same to the caller: no packets
    // and no Extra.
    if (!body || body->empty()) co_return result;
    std::string text = Utils::TextEncoding::DecodeUtf8(*body);
    if (text.empty()) co_return result;
    // Base64 has no space in its alphabet, so the first space ends the packets and later ones
    // belong to the extra text: "QUJD a b" gives "QUJD" and Extra "a b". A trailing space alone
    // sets Extra to an empty string, not to none.
    if (const auto space = text.find(' '); space != std::string::npos) {
        result.Extra = text.substr(space + 1);
        text.resize(space);
    }
    Logger::Log::Debug("Text : " + text);
    const std::vector<uint8_t> bytes = Utils::Base64::Decode(text);  // not Base64: the task fails
    if (!bytes.empty()) {
        Data::ByteBuffer buffer(bytes);
        while (auto packet = GameDataPacket::From(buffer, true)) result.Packets.push_back(std::move(*packet));
    }
    co_return result;
}

} // namespace

Task<HttpPacketResult> HttpPacketServer::RequestAsync(std::optional<std::string> postData) {
    return postAndParse(url_, std::move(postData).value_or(std::string()));
}

Task<HttpPacketResult> HttpPacketServer::Request(std::span<GameDataPacket> packets, std::optional<std::string> extra) {
    std::string text;
    try {
        for (GameDataPacket& packet : packets) {
            packet.Time = Client::GameTime::GetUniqueMSTimeStamp();
            // Each packet is encoded by itself; encoding the joined bytes would give another text
            // whenever a packet's length is not a multiple of three.
            text += Utils::Base64::Encode(packet.ToBytes());
        }
        // An empty extra adds no space. Without packets the body starts with the space: extra "hi"
        // gives " hi".
        if (extra && !extra->empty()) text += " " + *extra;
    } catch (...) {
        // This is no coroutine, so a throw would leave at the call itself; the failed task moves
        // it to the co_await, where other failures arrive.
        return Task<HttpPacketResult>::FromException(std::current_exception());
    }
    return RequestAsync(std::move(text));
}

Task<HttpPacketResult> HttpPacketServer::Request(GameDataPacket& packet, std::optional<std::string> extra) {
    return Request(std::span<GameDataPacket>(&packet, 1), std::move(extra));
}

Task<HttpPacketResult> HttpPacketServer::Request(int32_t code, int32_t info, std::optional<std::vector<uint8_t>> data,
                                                 std::optional<std::string> extra) {
    GameDataPacket packet;
    packet.Code = code;
    packet.Info = info;
    packet.Data = std::move(data);
    // The local packet may go at return, since the span overload has encoded it by then.
    return Request(packet, std::move(extra));
}

Task<HttpPacketResult> HttpPacketServer::Request(int32_t code, int32_t info, std::string_view text,
                                                 std::optional<std::string> extra) {
    return Request(code, info, std::optional<std::vector<uint8_t>>(std::vector<uint8_t>(text.begin(), text.end())),
                   std::move(extra));
}

namespace {

Task<std::optional<nlohmann::json>> firstPacketJson(Task<HttpPacketResult> request) {
    const HttpPacketResult result = co_await request;
    if (result.Packets.empty()) co_return std::nullopt;
    // An empty first packet carries no JSON text: the same answer as no packet.
    const std::optional<std::string> data = result.Packets.front().GetStringData();
    if (!data) co_return std::nullopt;
    co_return nlohmann::json::parse(*data);  // not JSON: the task fails
}

} // namespace

Task<std::optional<nlohmann::json>> HttpPacketServer::requestJson(int32_t code, int32_t info, const nlohmann::json& json,
                                                                  std::optional<std::string> extra) {
    std::string text;
    try {
        // dump throws on a string that is not valid UTF-8, hence the catch.
        text = json.is_null() ? std::string("{}") : json.dump();
    } catch (...) {
        return Task<std::optional<nlohmann::json>>::FromException(std::current_exception());
    }
    return firstPacketJson(Request(code, info, std::string_view(text), std::move(extra)));
}

} // namespace Tech::Vesk::Net
