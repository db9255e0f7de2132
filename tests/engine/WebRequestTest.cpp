/*
 * Runs the engine's web requests against a DevServer in the same process, which serves a temporary
 * folder and can be told to fail in a chosen way. server() starts it, the test builds and sends a
 * request, and finish() runs player frames until the request is done; then its result kind, error
 * text and counters are checked. Other tests abort, dispose or shut the player down in
 * mid-transfer, and those on file URLs need no server.
 */
#include "engine/WebRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DevServer.h"
#include "common/NetWait.h"
#include "engine/Network.h"
#include "engine/PlayerFixture.h"

namespace EngineTests {
namespace {

using Engine::WebRequest;
using Engine::WebRequestResult;
using Tech::Vesk::Cli::DevServer;
using Tech::Vesk::Cli::DevServerOptions;
using Tech::Vesk::Cli::Fault;
using Tech::Vesk::Cli::RequestInfo;

class WebRequestTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        root_ = folder() / "www";
        std::filesystem::create_directories(root_);
        write("small.txt", "hello");
        // The size matters to the progress test: a stalled transfer is expected to stop at half of
        // it, 100,000 bytes.
        write("big.bin", std::string(200'000, 'x'));
    }
    void TearDown() override {
        // Tests on file URLs start no server. One that runs is stopped while the player still
        // exists.
        if (server_) server_->Stop();
        PlayerFixture::TearDown();
    }

    void write(const std::string& name, const std::string& content) {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before a request can ask for it.
        std::ofstream(root_ / name, std::ios::binary) << content;
    }
    DevServer& server(Fault fault = Fault::None) {
        DevServerOptions options;
        options.root = root_;
        options.fault = fault;
        // A second call destroys the earlier server, so a reference returned before is then dead.
        server_.emplace(options);
        server_->Start();
        return *server_;
    }
    bool finish(const std::shared_ptr<WebRequest>& request) {
        return Tech::Vesk::Testing::RunFramesUntil(player(), [&] { return request->isDone(); });
    }

    std::filesystem::path root_;
    std::optional<DevServer> server_;
};

TEST_F(WebRequestTest, GetsABody) {
    auto request = WebRequest::Get(server().BaseUrl() + "/small.txt");
    // A request that hasn't been sent reads InProgress too, so result() doesn't tell whether it
    // was sent.
    EXPECT_EQ(request->result(), WebRequestResult::InProgress);
    request->SendWebRequest();
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::Success);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "hello");
    EXPECT_EQ(request->downloadedBytes(), 5u);
    EXPECT_EQ(request->downloadProgress(), 1.0f);
    // HTTP header names have no case, so the upper-case name must find the value.
    EXPECT_EQ(request->responseHeader("CONTENT-LENGTH"), "5");
}

struct FailureCase {
    const char* name;
    Fault fault;
    const char* path;
    WebRequestResult result;
    const char* error;  // the error text starts so; empty: any
};

// Inherits the folder and the server helpers, so each case gets a fresh server with its own fault.
class WebRequestFailure : public WebRequestTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WebRequestFailure, EndsWithItsResultKind) {
    const FailureCase& c = GetParam();
    auto request = WebRequest::Get(server(c.fault).BaseUrl() + c.path);
    request->SendWebRequest();
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), c.result) << request->error();
    // Every string starts with the empty one, so the reset and truncate cases accept any error
    // text.
    EXPECT_TRUE(request->error().starts_with(c.error)) << request->error();
    // A failed request counts as finished: progress goes to 1 even where part of the body never
    // came.
    EXPECT_EQ(request->downloadProgress(), 1.0f);
}

// ProtocolError is for a whole HTTP answer with a failing status, ConnectionError for a transfer
// that broke off. The case names become test names, in which gtest takes just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WebRequestFailure,
    ::testing::Values(FailureCase{"missing", Fault::None, "/none.txt", WebRequestResult::ProtocolError, "HTTP/1.1 404 Not Found"},
                      FailureCase{"status500", Fault::Status500, "/small.txt", WebRequestResult::ProtocolError,
                                  "HTTP/1.1 500 Internal Server Error"},
                      FailureCase{"reset", Fault::Reset, "/small.txt", WebRequestResult::ConnectionError, ""},
                      FailureCase{"truncate", Fault::Truncate, "/big.bin", WebRequestResult::ConnectionError, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WebRequestTest, AnUnreachableServerIsAConnectionError) {
    // The port was free for the server a moment ago and is released by Stop(), so a connection to
    // it should be refused.
    const int port = server().Port();
    server_->Stop();
    auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/small.txt");
    request->SendWebRequest();
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_FALSE(request->error().empty());
}

TEST_F(WebRequestTest, PostsTextFormEncodedAndFormsAsFields) {
    std::vector<std::string> bodies;
    DevServer& s = server();
    // The plan is set while the server is stopped, and BaseUrl() is asked after the restart, so it
    // names the server that is running.
    s.Stop();
    s.SetFaultPlan([&](const RequestInfo& info) {
        // The plan serves as a recorder: it keeps the body and asks for no fault, so the request
        // is served as usual.
        bodies.push_back(info.body);
        return Fault::None;
    });
    s.Start();
    auto text = WebRequest::PostText(s.BaseUrl() + "/small.txt", "a b+c/=é");
    Engine::WWWForm form;
    form.AddField("name", "Ann Lee");
    form.AddField("x", "1&2");
    auto fields = WebRequest::Post(s.BaseUrl() + "/small.txt", form);
    // The second request is sent after the first has finished, which fixes the order of bodies.
    text->SendWebRequest();
    ASSERT_TRUE(finish(text));
    fields->SendWebRequest();
    ASSERT_TRUE(finish(fields));
    // A space becomes + and a real + becomes %2B; é is escaped as its two UTF-8 bytes C3 A9. In
    // the form, the & within a value becomes %26, so that it isn't read as the start of another
    // field.
    EXPECT_EQ(bodies, (std::vector<std::string>{"a+b%2Bc%2F%3D%C3%A9", "name=Ann+Lee&x=1%262"}));
    EXPECT_EQ(fields->uploadedBytes(), fields->uploadData().size());
}

TEST_F(WebRequestTest, ReportsProgressAndAbortsMidTransfer) {
    // Taken before the server starts, so its descriptors have to be gone again at the end as well.
    const int filesBefore = Tech::Vesk::Testing::OpenFileCount();
    auto request = WebRequest::Get(server(Fault::Stall).BaseUrl() + "/big.bin");
    request->SendWebRequest();
    ASSERT_TRUE(Tech::Vesk::Testing::RunFramesUntil(player(), [&] { return request->downloadedBytes() == 100'000; }));
    EXPECT_FLOAT_EQ(request->downloadProgress(), 0.5f);
    EXPECT_FALSE(request->isDone());
    int completions = 0;
    request->AddCompleted([&](Engine::AsyncOperation&) { ++completions; });
    request->Abort();
    // No frame runs in between, so the callback has to be called within Abort() itself, and once.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->error(), "Request aborted");
    EXPECT_EQ(Engine::Network::RunningRequests(), 0);
    server_.reset();             // the server's side of the connection lives in this process too
    Engine::Player::Shutdown();  // drops libcurl's pooled connections and wake-up pipe too
    EXPECT_EQ(Tech::Vesk::Testing::OpenFileCount(), filesBefore);
}

TEST_F(WebRequestTest, DisposeEndsTheTransferAndFreesTheBody) {
    auto request = WebRequest::Get(server(Fault::Stall).BaseUrl() + "/big.bin");
    request->SendWebRequest();
    // Some of the body must have arrived, or the empty data() below would prove nothing.
    ASSERT_TRUE(Tech::Vesk::Testing::RunFramesUntil(player(), [&] { return request->downloadedBytes() > 0; }));
    request->Dispose();
    EXPECT_TRUE(request->isDisposed());
    // A disposed request counts as done, so a loop that waits for isDone() ends.
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->data().empty());
    EXPECT_THROW(request->SendWebRequest(), std::logic_error);
    request->Dispose();  // again: nothing
}

TEST_F(WebRequestTest, ShutdownAbortsWhatIsStillRunning) {
    auto request = WebRequest::Get(server(Fault::Stall).BaseUrl() + "/big.bin");
    request->SendWebRequest();
    bool completed = false;
    request->AddCompleted([&](Engine::AsyncOperation&) { completed = true; });
    // One frame lets the transfer get under way; the stalled server keeps it from completing.
    StepFrames(1);
    Engine::Player::Shutdown();
    EXPECT_TRUE(completed);
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
}

TEST_F(WebRequestTest, ReadsLocalFilesWithoutTheirQuery) {
    const std::string path = (root_ / "big.bin").string();
    // The query isn't part of the file name: the file opened is big.bin, not "big.bin?_ts_=1".
    auto request = WebRequest::Get("file://" + path + "?_ts_=1");
    request->SendWebRequest();
    // A local file isn't read to the end within SendWebRequest(); it counts as a running request
    // until frames complete it.
    EXPECT_EQ(Engine::Network::RunningRequests(), 1);
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::Success);
    EXPECT_EQ(request->data().size(), 200'000u);
}

TEST_F(WebRequestTest, AMissingLocalFileIsAConnectionError) {
    const std::string path = (root_ / "none.txt").string();
    auto request = WebRequest::Get("file://" + path);
    request->SendWebRequest();
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->error(), "Cannot read file '" + path + "': no such file");
}

TEST_F(WebRequestTest, SendingTwiceIsRefused) {
    auto request = WebRequest::Get("file:///none");
    request->SendWebRequest();
    // No frame has run, so the first send is still pending; whether the file exists plays no part.
    EXPECT_THROW(request->SendWebRequest(), std::logic_error);
}

TEST_F(WebRequestTest, OtherThreadsAreRefused) {
    std::atomic<bool> refused = false;
    std::thread([&] {
        // Caught inside the thread, because an exception that leaves a thread's function ends the
        // process.
        try {
            WebRequest::Get("http://127.0.0.1/");
        } catch (const std::logic_error&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
}

} // namespace
} // namespace EngineTests
