/*
 * Sends packets to a development server over HTTP and checks both the body that arrived and the
 * result parsed from the answer. A request body is the Base64 text of the packets, then, if there
 * is extra text, a space and that text; answers are split at the first space in the same way. The
 * fixture records each decoded body in bodies_, and await steps frames until a task is complete,
 * then takes its result. Other tests serve a fixed file as the answer to try cut, empty or invalid
 * content.
 */
#include "client/net/HttpPacketServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevServerHttp.h"
#include "client/net/NetFixture.h"
#include "lite/data/utils/Base64.h"

namespace Tech::Vesk::Net {
namespace {

using Client::Task;
using Testing::NetFixture;
using Utils::Base64;
using Bytes = std::vector<uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

GameDataPacket packet(int32_t code, std::string_view data) { return GameDataPacket(0, 0, code, 0, bytesOf(data)); }

// Joins the raw bytes first and encodes once, while a request encodes each packet separately and
// joins the texts. The two forms differ when a packet's length is not a multiple of three.
std::string wireOf(std::initializer_list<GameDataPacket> packets) {
    Bytes all;
    for (const auto& p : packets) {
        const Bytes one = p.ToBytes();
        all.insert(all.end(), one.begin(), one.end());
    }
    return Base64::Encode(all);
}

class HttpPacketServerTest : public NetFixture {
protected:
    void SetUp() override {
        // Has to come first: it creates the folder that Serve hands to the server.
        NetFixture::SetUp();
        base_ = Serve([this](const Cli::RequestInfo& r) {
                    bodies_.push_back(Cli::Http::FormDecode(r.body));
                    return Cli::Fault::None;
                }).BaseUrl();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Result throws
    // if the task failed, so a test of a failure must not go through here.
    template <class T>
    T await(const Task<T>& task) {
        EXPECT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
        return task.Result();
    }

    std::string base_;
    std::vector<std::string> bodies_;  // as the server read them, form-decoded
};

TEST_F(HttpPacketServerTest, CarriesPacketsAndTheExtraTextBothWays) {
    HttpPacketServer server(base_ + "/echo");
    std::vector<GameDataPacket> sent{packet(1, "one"), packet(2, "{\"n\":2}")};
    const HttpPacketResult result = await(server.Request(sent, "extra text"));
    EXPECT_GT(sent[1].Time, sent[0].Time);
    ASSERT_EQ(bodies_.size(), 1u);
    // The packets are serialised again after the call, so the times now in `sent` must be the ones
    // that went over the wire.
    EXPECT_EQ(bodies_[0], Base64::Encode(sent[0].ToBytes()) + Base64::Encode(sent[1].ToBytes()) + " extra text");
    ASSERT_EQ(result.Packets.size(), 2u);
    EXPECT_EQ(result.Packets[0].Code, 1);
    EXPECT_EQ(result.Packets[0].Time, sent[0].Time);
    EXPECT_EQ(result.Packets[1].GetStringData(), "{\"n\":2}");
    EXPECT_EQ(result.Extra, "extra text");
}

TEST_F(HttpPacketServerTest, SendsOnlyTheExtraTextOrOnlyThePackets) {
    HttpPacketServer server(base_ + "/echo");
    const HttpPacketResult onlyExtra = await(server.Request(std::span<GameDataPacket>(), "hi"));
    EXPECT_TRUE(onlyExtra.Packets.empty());
    EXPECT_EQ(onlyExtra.Extra, "hi");
    GameDataPacket one = packet(5, "x");
    // An empty extra text is sent like none at all, without the space. In an answer the two
    // differ: a trailing space gives "", no space gives none.
    await(server.Request(one, ""));
    await(server.Request(one));
    ASSERT_EQ(bodies_.size(), 3u);
    EXPECT_EQ(bodies_[0], " hi");
    EXPECT_EQ(bodies_[1].find(' '), std::string::npos);
    EXPECT_EQ(bodies_[2].find(' '), std::string::npos);
}

TEST_F(HttpPacketServerTest, BuildsPacketsFromCodeInfoAndData) {
    HttpPacketServer server(base_ + "/echo");
    const HttpPacketResult text = await(server.Request(7, 8, "héllo"));
    ASSERT_EQ(text.Packets.size(), 1u);
    EXPECT_EQ(text.Packets[0].Code, 7);
    EXPECT_EQ(text.Packets[0].Info, 8);
    EXPECT_EQ(text.Packets[0].Sign, 0);
    EXPECT_EQ(text.Packets[0].GetStringData(), "héllo");
    // The optional selects the overload for raw bytes, and 0 and 255 show that the data is not
    // treated as text on the way.
    const HttpPacketResult bytes = await(server.Request(9, 0, std::optional<Bytes>(Bytes{0, 255})));
    ASSERT_EQ(bytes.Packets.size(), 1u);
    EXPECT_EQ(bytes.Packets[0].Data, (Bytes{0, 255}));
    EXPECT_EQ(bytes.Extra, std::nullopt);
}

struct ResponseCase {
    const char* name;
    std::string body;  // the server's answer
    std::vector<int32_t> codes;
    std::optional<std::string> extra;
};

// Adds the parameter to the existing fixture, so its server and helpers stay available.
class HttpPacketResponses : public HttpPacketServerTest, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(HttpPacketResponses, AreReadAsSpecified) {
    Put("answer.txt", GetParam().body);
    HttpPacketServer server(base_ + "/answer.txt");
    const HttpPacketResult result = await(server.Request(1, 0, "q"));
    std::vector<int32_t> codes;
    for (const auto& p : result.Packets) codes.push_back(p.Code);
    EXPECT_EQ(codes, GetParam().codes);
    EXPECT_EQ(result.Extra, GetParam().extra);
}

const std::string kThree = wireOf({packet(1, "a"), packet(2, ""), packet(3, "ccc")});
// The second packet loses its last two bytes before encoding, so the Base64 is valid and only the
// packet is short. The reader keeps packet 1 and drops the rest without an error.
const std::string kCut = [] {
    Bytes all = GameDataPacket(0, 0, 1, 0, bytesOf("a")).ToBytes();
    const Bytes second = GameDataPacket(0, 0, 2, 0, bytesOf("bbbb")).ToBytes();
    all.insert(all.end(), second.begin(), second.end() - 2);
    return Base64::Encode(all);
}();

INSTANTIATE_TEST_SUITE_P(
    Bodies, HttpPacketResponses,
    ::testing::Values(ResponseCase{"threeBackToBack", kThree, {1, 2, 3}, std::nullopt},
                      ResponseCase{"trailingSpace", kThree + " ", {1, 2, 3}, ""},
                      ResponseCase{"extraWithSpaces", kThree + " a b", {1, 2, 3}, "a b"},
                      ResponseCase{"incompleteLastPacket", kCut, {1}, std::nullopt},
                      ResponseCase{"empty", "", {}, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HttpPacketServerTest, AResponseThatIsNotBase64FailsTheTask) {
    // Split at the first space, the packet part is "not", which is three characters where Base64
    // works in groups of four.
    Put("answer.txt", "not base64!");
    HttpPacketServer server(base_ + "/answer.txt");
    auto task = server.Request(1, 0, "q");
    ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.Result(), std::invalid_argument);
}

TEST_F(HttpPacketServerTest, JsonRequestsReadTheFirstPacketAsJson) {
    HttpPacketServer server(base_ + "/json");
    const auto reply = await(server.Request(42, 3, nlohmann::json{{"level", 5}}));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ((*reply)["code"], 42);
    EXPECT_EQ((*reply)["info"], 3);
    EXPECT_EQ((*reply)["request"], (nlohmann::json{{"level", 5}}));

    // A null JSON value is sent as an empty object. The payload stands at the end of the packet,
    // so the last two decoded bytes show it.
    await(server.Request(1, 0, nlohmann::json()));
    const auto sent = Base64::Decode(bodies_.back());
    EXPECT_EQ(std::string(sent.end() - 2, sent.end()), "{}");
}

// An answer with no packet and one whose first packet has no data both give none, rather than a
// parse error.
TEST_F(HttpPacketServerTest, AJsonReplyWithoutPacketOrPayloadIsNone) {
    Put("none.txt", "");
    Put("emptyPacket.txt", wireOf({packet(1, "")}));
    EXPECT_EQ(await(HttpPacketServer(base_ + "/none.txt").Request(1, 0, nlohmann::json{{"a", 1}})), std::nullopt);
    EXPECT_EQ(await(HttpPacketServer(base_ + "/emptyPacket.txt").Request(1, 0, nlohmann::json{{"a", 1}})), std::nullopt);
}

TEST_F(HttpPacketServerTest, ARequestOutlivesItsServerObject) {
    auto server = std::make_unique<HttpPacketServer>(base_ + "/echo");
    auto task = server->Request(1, 0, "q", "e");
    // No frame has run since the request was made, so the task has to finish without the object
    // that started it.
    server.reset();
    ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
    EXPECT_EQ(task.Result().Extra, "e");
}

} // namespace
} // namespace Tech::Vesk::Net
