/*
 * Exercises WebUtils against files that Put writes and Serve offers over HTTP. A handler given to
 * Serve sees the request and picks its fault, so it doubles as the probe that captures the target
 * or body. Callbacks store into an optional, and RunUntil waits for it to be set, which keeps "not
 * called yet" apart from "called with nothing". The retry tests read the error count as the number
 * of failed attempts, then use StepMs to pass the pause before the next one.
 */
#include "client/net/WebUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/NetFixture.h"
#include "common/TestMedia.h"
#include "engine/Texture2D.h"
#include "lite/core/TimeUtils.h"

namespace Tech::Vesk::Net {
namespace {

using Logger::VeskLogType;
using Testing::NetFixture;
using Bytes = std::vector<uint8_t>;

TEST(WebUtilsUrl, CombineUrl) {
    EXPECT_EQ(WebUtils::CombineUrl("http://host/", "/a/", "b"), "http://host/a/b");
    // Outer blanks are trimmed, the null part is skipped, the backslash turns into a slash, and
    // the slashes meeting before "c" become one.
    EXPECT_EQ(WebUtils::CombineUrl(" http://host ", nullptr, " a\\b ", "//c"), "http://host/a/b/c");
    // The slashes of a scheme survive the collapsing that turns "a//b" into "a/b" below.
    EXPECT_EQ(WebUtils::CombineUrl("file:///data", "x.txt"), "file:///data/x.txt");
    EXPECT_EQ(WebUtils::CombineUrl("a//b", std::optional<std::string>()), "a/b");
    EXPECT_EQ(WebUtils::CombineUrl(), "");
}

TEST(WebUtilsUrl, BuildUrl) {
    const WebUtils::UrlParams params{{"a key", "v&1"}, {"b", "é"}};
    // A space becomes "+", the "&" inside a value becomes %26 so that it cannot split the pair,
    // and "é" is written as its UTF-8 bytes C3 A9.
    EXPECT_EQ(WebUtils::BuildUrl("http://h/p", params), "http://h/p?a+key=v%261&b=%C3%A9");
    EXPECT_EQ(WebUtils::BuildUrl("http://h/p?x=1", params), "http://h/p?x=1&a+key=v%261&b=%C3%A9");
    EXPECT_EQ(WebUtils::BuildUrl("http://h/p", {}), "http://h/p");
    // Without a base the result is the bare query, and an empty value keeps its "=".
    EXPECT_EQ(WebUtils::BuildUrl(std::nullopt, {{"k", ""}}), "?k=");
    EXPECT_EQ(WebUtils::UrlEncode("-_.!*()~ "), "-_.!*()%7E+");
}

class WebUtilsTest : public NetFixture {};

struct BustCase {
    // Used as the test name suffix, where GoogleTest accepts only letters, digits and underscores,
    // without duplicates.
    const char* name;
    const char* path;
    const char* prefix;  // the requested target up to the stamp
};

class WebUtilsCacheBusting : public WebUtilsTest, public ::testing::WithParamInterface<BustCase> {};

TEST_P(WebUtilsCacheBusting, AddsTheTimestampToTheUrl) {
    Put("a.txt", "A");
    std::string target;
    const std::string base = Serve([&](const Cli::RequestInfo& r) {
                                 target = r.target;
                                 return Cli::Fault::None;
                             }).BaseUrl();
    // The clock is read on both sides of the call, so the stamp must lie in [before, after]. This
    // holds only if GetText stamps the URL before it returns, not when the request is sent in a
    // later frame.
    const int64_t before = Utils::TimeUtils::GetMSTimeStamp();
    std::optional<std::string> text;
    WebUtils::GetText(base + GetParam().path, WebUtils::TextCallback([&](const std::optional<std::string>& t) { text = t; }));
    const int64_t after = Utils::TimeUtils::GetMSTimeStamp();
    ASSERT_TRUE(RunUntil([&] { return text.has_value(); }));
    EXPECT_EQ(*text, "A");
    // Stops the test on a mismatch, because the substr and stoll below need the prefix to be
    // there.
    ASSERT_TRUE(target.starts_with(GetParam().prefix)) << target;
    const int64_t stamp = std::stoll(target.substr(std::string(GetParam().prefix).size()));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

// The separator depends on the path: "?" without a query, nothing after a bare "?", and "&" after
// "v=2".
INSTANTIATE_TEST_SUITE_P(Urls, WebUtilsCacheBusting,
                         ::testing::Values(BustCase{"noQuery", "/a.txt", "/a.txt?_ts_="},
                                           BustCase{"bareQuestionMark", "/a.txt?", "/a.txt?_ts_="},
                                           BustCase{"query", "/a.txt?v=2", "/a.txt?v=2&_ts_="}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WebUtilsTest, APostWithoutFormPostsTheTimestampField) {
    Put("a.txt", "A");
    std::string body;
    const std::string url = Serve([&](const Cli::RequestInfo& r) {
                                body = r.body;
                                return Cli::Fault::None;
                            }).BaseUrl() + "/a.txt";
    std::optional<Bytes> bytes;
    WebUtils::GetBytes(url, WebUtils::BytesCallback([&](const std::optional<Bytes>& b) { bytes = b; }), WebUtils::WebRequestType::Post);
    ASSERT_TRUE(RunUntil([&] { return bytes.has_value(); }));
    EXPECT_EQ(*bytes, Bytes{'A'});
    ASSERT_TRUE(body.starts_with("_ts_=")) << body;
    // Without a "&" the stamp is the only field in the posted form.
    EXPECT_EQ(body.find('&'), std::string::npos);
}

TEST_F(WebUtilsTest, GetTextureDecodesWithTheInstalledDecoder) {
    Put("t.png", "PNG");
    const std::string url = Serve().BaseUrl() + "/t.png";
    std::vector<std::string> seen;
    // Any engine object will do as the decoder's result, since only the pointer is compared.
    auto texture = std::shared_ptr<Engine::Object>(Engine::WebRequest::Get("file:///texture"));
    WebUtils::TextureDecoding() = WebUtils::TextureDecoder([&](std::span<const uint8_t> b, const std::string&) {
        seen.emplace_back(b.begin(), b.end());
        return texture;
    });
    // A null texture is a valid answer, so only the outer optional tells that the callback ran.
    std::optional<std::shared_ptr<Engine::Object>> got;
    WebUtils::GetTexture(url, WebUtils::ObjectCallback([&](const std::shared_ptr<Engine::Object>& t) { got = t; }));
    ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, texture);
    EXPECT_EQ(seen, std::vector<std::string>{"PNG"});

    WebUtils::TextureDecoding() = {};
    // The first result is still held here and would end the next wait at once.
    got.reset();
    WebUtils::GetTexture(url, WebUtils::ObjectCallback([&](const std::shared_ptr<Engine::Object>& t) { got = t; }));
    ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
    // With the decoder emptied the callback still runs, with null, and the log gives the reason.
    EXPECT_EQ(*got, nullptr);
    EXPECT_TRUE(log().ContainsPart(VeskLogType::Error, "GetTexture has no texture decoder"));
}

TEST_F(WebUtilsTest, GetTextureDecodesImagesWithTheEngineUnlessTold) {
    const std::vector<uint8_t> png = Testing::MakePng(3, 2, Engine::Color32{10, 20, 30, 255});
    Put("real.png", std::string(png.begin(), png.end()));
    Put("broken.png", "not an image");
    const std::string base = Serve().BaseUrl();
    std::optional<std::shared_ptr<Engine::Object>> got;
    // Clears got before each request, so the wait ends on this request's own callback. False means
    // that no callback came.
    auto fetch = [&](const std::string& name) {
        got.reset();
        WebUtils::GetTexture(base + "/" + name,
                             WebUtils::ObjectCallback([&](const std::shared_ptr<Engine::Object>& t) { got = t; }));
        return RunUntil([&] { return got.has_value(); });
    };

    ASSERT_TRUE(fetch("real.png"));
    // No decoder is set in this test, so the cast also proves that the default one yields an
    // engine texture.
    auto texture = std::dynamic_pointer_cast<Engine::Texture2D>(*got);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);

    ASSERT_TRUE(fetch("broken.png"));
    EXPECT_EQ(*got, nullptr);
    EXPECT_TRUE(log().ContainsPart(VeskLogType::Error, "GetTexture could not decode the image"));
}

TEST_F(WebUtilsTest, TextRequestWaitsForTheBodyOnThisThread) {
    // The file starts with a UTF-8 byte order mark, which both the HTTP and the file read must
    // drop. The last hex escape ends at "h"; a text starting with a to f would be read as part of
    // it.
    Put("a.txt", "\xEF\xBB\xBFhello");
    const std::string base = Serve().BaseUrl();
    EXPECT_EQ(WebUtils::TextRequest(base + "/a.txt"), "hello");
    EXPECT_EQ(WebUtils::TextRequest("file://" + (root() / "a.txt").string()), "hello");
    // A missing file gives no value, which differs from an empty text.
    EXPECT_EQ(WebUtils::TextRequest("file://" + (root() / "none").string()), std::nullopt);
}

// Post: three attempts, a pause of 3000 ms after each failed one.
TEST_F(WebUtilsTest, PostToAnUnreachableServerEndsWithNoneAfterThreePauses) {
    const std::string url = ClosedUrl() + "/echo";
    std::vector<float> progress;
    auto task = WebUtils::Post(url, {}, "data", WebUtils::ProgressHandler([&](float p) { progress.push_back(p); }));
    std::vector<int64_t> failures;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(RunUntil([&] { return log().Count(VeskLogType::Error) == attempt; }));
        failures.push_back(NowMs());
        // Stops 100 ms short of the pause: the error count must not have moved and the task must
        // still be open, even after the third failure.
        StepMs(2900);
        EXPECT_EQ(log().Count(VeskLogType::Error), attempt);
        EXPECT_FALSE(task.IsCompleted());
        StepMs(100);
    }
    ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
    EXPECT_EQ(task.Result(), std::nullopt);
    // Exactly 2900 + 100, which requires that the waits in RunUntil leave the clock where it is.
    EXPECT_EQ(failures[1] - failures[0], 3000);
    EXPECT_EQ(failures[2] - failures[1], 3000);
    // Completion is reported once for the whole task, not once per attempt, and comes last.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0f), 1);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(log().ContainsPart(VeskLogType::Error, "Web request fail. url=" + url + ", result=ConnectionError, error="));
    EXPECT_TRUE(log().Contains(VeskLogType::Debug, "[POST] " + url + "\ndata"));
}

TEST_F(WebUtilsTest, PostRetriesAfterAResetAndGetsTheBody) {
    int requests = 0;
    // Only the first request is reset; the second is answered normally.
    const std::string url = Serve([&](const Cli::RequestInfo&) { return ++requests == 1 ? Cli::Fault::Reset : Cli::Fault::None; })
                                .BaseUrl() + "/echo";
    auto task = WebUtils::Post(url, {{"sid", "7"}}, "AAAAAQAAAAAAAAAAAAAAAQAAAAEAAAABeA== x");
    ASSERT_TRUE(RunUntil([&] { return log().Count(VeskLogType::Error) == 1; }));
    // Passes the pause after the failure, without which the second attempt would not start.
    StepMs(3000);
    ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
    const auto body = task.Result();
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(std::string(body->begin(), body->end()), "AAAAAQAAAAAAAAAAAAAAAQAAAAEAAAABeA== x");
    EXPECT_TRUE(log().Contains(VeskLogType::Debug, "[POST] " + url + "?sid=7\nAAAAAQAAAAAAAAAAAAAAAQAAAAEAAAABeA== x"));
}

TEST_F(WebUtilsTest, AnAwaitedRequestToAStalledServerStillEnds) {
    Put("big.bin", std::string(100'000, 'b'));
    WebRequestWrapper::Settings().RequestTimeout = 1000;
    const std::string url = Serve(Cli::Fault::Stall).BaseUrl() + "/big.bin";
    auto task = WebUtils::Post(url, {}, std::nullopt);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Count compares the whole message, so the space after the URL is part of the logged text.
        // The wait passes a step of 0.1, unlike the other waits.
        ASSERT_TRUE(RunUntil([&] { return log().Count(VeskLogType::Error, "WebRequest timeout. url=" + url + " ") == attempt; }, 0.1f));
        StepMs(3000);
    }
    ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
    EXPECT_EQ(task.Result(), std::nullopt);
    // After the timeouts the request is reported as a connection error, the same result as for an
    // unreachable server.
    EXPECT_TRUE(log().Contains(VeskLogType::Error,
                               "Web request fail. url=" + url + ", result=ConnectionError, error=Request aborted"));
}

TEST_F(WebUtilsTest, AnUnknownRequestTypeFailsTheTask) {
    auto task = WebUtils::executeWebRequest(static_cast<WebUtils::WebRequestType>(7), "http://127.0.0.1/", {}, std::nullopt,
                                            std::nullopt, {});
    // The bad type does not throw at the call: the task holds the failure and is already faulted
    // before any frame runs.
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "Bad web request type : 7"));
}

} // namespace
} // namespace Tech::Vesk::Net
