/*
 * Drives web requests as engine routines and checks retries, time-outs, progress, callbacks,
 * logging and the release of the request. The manual clock decides when a pause or time-out is
 * over, so each test waits for network events with frames of zero length and moves time on in
 * separate steps. Attempts are counted by their "GET " lines in the captured log. A request that
 * fails for good calls its callback once with no result.
 */
#include "client/net/WebRequestWrapper.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/core/VeskEngine.h"
#include "client/net/NetFixture.h"
#include "client/net/WebUtils.h"
#include "engine/Network.h"

namespace Tech::Vesk::Net {
namespace {

using Client::VeskEngine;
using Logger::VeskLogType;
using Testing::NetFixture;
using RequestPtr = std::shared_ptr<Engine::WebRequest>;

class WebRequestWrapperTest : public NetFixture {
protected:
    int getLines() {
        int n = 0;
        for (const auto& m : log().messages(VeskLogType::Debug)) n += m.starts_with("GET ") ? 1 : 0;
        return n;
    }
    // Looks for the part anywhere in the line, so callers can leave out the URL and the error
    // text.
    int errorLines(std::string_view part) {
        int n = 0;
        for (const auto& m : log().messages(VeskLogType::Error)) n += m.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(WebRequestWrapperTest, AnHttpFailureIsTriedThreeTimesRetryIntervalApart) {
    const std::string url = Serve(Cli::Fault::Status500).BaseUrl() + "/any.txt";
    std::vector<float> progress;
    int calls = 0;
    // Starts with a text so that a delivered none can be told from a callback that was not called.
    std::optional<std::string> delivered = "not called";
    WebUtils::GetText(url, WebUtils::TextCallback([&](const std::optional<std::string>& t) {
                          ++calls;
                          delivered = t;
                      }),
                      WebUtils::WebRequestType::Get, WebUtils::ProgressHandler([&](float p) { progress.push_back(p); }), "list");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        // Holds on the first pass before any frame is stepped, so the first attempt starts within
        // GetText itself.
        EXPECT_EQ(getLines(), attempt);
        ASSERT_TRUE(RunUntil([&] { return errorLines("WebRequest error. url=") == attempt; }));
        if (attempt == 3) break;
        StepFrames(1, 0.0f);  // the failed attempt counts; the pause starts now
        // 1900 ms stays 100 ms short of the 2000 ms pause. The frame of zero length after each
        // step lets the routine look at the new time.
        StepMs(1900);
        StepFrames(1, 0.0f);
        EXPECT_EQ(getLines(), attempt) << "no new attempt before RetryInterval";
        StepMs(100);
        StepFrames(1, 0.0f);
    }
    StepFrames(1, 0.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(delivered, std::nullopt);
    // Progress goes back to 0 when the request has failed.
    EXPECT_EQ(progress.back(), 0.0f);
    EXPECT_TRUE(log().ContainsPart(VeskLogType::Error, "result=ProtocolError, error=HTTP/1.1 500 Internal Server Error, desc=list"));
    StepFrames(3, 0.0f);
    EXPECT_EQ(getLines(), 3);
    EXPECT_EQ(calls, 1);
}

TEST_F(WebRequestWrapperTest, AMissingLocalFileIsOneAttemptAndADebugLine) {
    const std::string path = (root() / "none.txt").string();
    int calls = 0;
    auto routine = std::make_shared<WebRequestWrapper>(
        "file://" + path, std::nullopt, WebRequestWrapper::Callback([&](const RequestPtr& r) {
            ++calls;
            EXPECT_EQ(r, nullptr);
        }),
        WebRequestWrapper::ProgressHandler{}, std::nullopt);
    auto handle = VeskEngine::StartRoutine(routine);
    ASSERT_TRUE(RunUntil([&] { return !handle->isRunning(); }));
    EXPECT_EQ(calls, 1);
    // A missing file is not retried, unlike the HTTP failure above, and it leaves a debug line
    // instead of an error.
    EXPECT_EQ(routine->connectCount, 1);
    EXPECT_TRUE(log().Contains(VeskLogType::Debug, "Miss local resource.url=file://" + path +
                                                       ", result=ConnectionError, error=Cannot read file '" + path +
                                                       "': no such file, desc="));
    EXPECT_EQ(log().Count(VeskLogType::Error), 0);
}

TEST_F(WebRequestWrapperTest, ReportsRisingProgressAndTimesOutWithoutIt) {
    Put("big.bin", std::string(200'000, 'b'));
    WebRequestWrapper::Settings().RequestTimeout = 1000;
    // One attempt only, so the first time-out is final and no retry pause follows.
    WebRequestWrapper::Settings().RetryTimes = 1;
    const std::string url = Serve(Cli::Fault::Stall).BaseUrl() + "/big.bin";
    std::vector<float> progress;
    bool called = false;
    auto routine = std::make_shared<WebRequestWrapper>(url, std::nullopt, WebRequestWrapper::Callback([&](const RequestPtr& r) {
                                                           called = true;
                                                           EXPECT_EQ(r, nullptr);
                                                       }),
                                                       WebRequestWrapper::ProgressHandler([&](float p) { progress.push_back(p); }),
                                                       "big");
    VeskEngine::StartRoutine(routine);
    // The stalled transfer stops at half of the file. These frames have zero length, so the clock
    // has not moved and the whole 1000 ms is still ahead.
    ASSERT_TRUE(RunUntil([&] { return !progress.empty() && progress.back() == 0.5f; }));
    // Strictly greater: an unchanged rate must not be reported again. The check comes before the
    // time-out, because the failure adds a final 0.
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
    StepMs(900);
    EXPECT_FALSE(called);
    // Completes the 1000 ms; after the first 900 ms the callback had not been called.
    StepMs(100);
    StepFrames(2, 0.0f);
    EXPECT_TRUE(called);
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "WebRequest timeout. url=" + url + " big"));
    EXPECT_EQ(progress.back(), 0.0f);
}

TEST_F(WebRequestWrapperTest, AFailingSuccessCallbackIsLoggedAndTheRoutineEnds) {
    Put("a.txt", "A");
    const std::string url = Serve().BaseUrl() + "/a.txt";
    auto routine = std::make_shared<WebRequestWrapper>(
        url, std::nullopt, WebRequestWrapper::Callback([](const RequestPtr&) { throw std::runtime_error("game bug"); }),
        WebRequestWrapper::ProgressHandler{}, std::nullopt);
    auto handle = VeskEngine::StartRoutine(routine);
    ASSERT_TRUE(RunUntil([&] { return !handle->isRunning(); }));
    // One error in all: the exception is caught and logged, and the download is not tried again
    // because its callback failed.
    EXPECT_EQ(log().Count(VeskLogType::Error), 1);
    // No description was passed, and the line carries the URL in its place.
    EXPECT_TRUE(log().ContainsPart(VeskLogType::Error, "desc=" + url));
    EXPECT_EQ(routine->Request, nullptr);
    EXPECT_EQ(Engine::Network::RunningRequests(), 0);
}

TEST_F(WebRequestWrapperTest, AStoppedRoutineDisposesItsRequestMidTransfer) {
    Put("big.bin", std::string(200'000, 'b'));
    const std::string url = Serve(Cli::Fault::Stall).BaseUrl() + "/big.bin";
    auto routine = std::make_shared<WebRequestWrapper>(url, std::nullopt, WebRequestWrapper::Callback{},
                                                       WebRequestWrapper::ProgressHandler{}, std::nullopt);
    auto handle = VeskEngine::StartRoutine(routine);
    // A rate above 0 proves that data has arrived, so the stop falls in the middle of the
    // transfer.
    ASSERT_TRUE(RunUntil([&] { return routine->lastRate > 0; }));
    // A weak pointer watches the request without keeping it alive. `handle` is still in scope at
    // the check, so a stopped handle must not hold the request either.
    const std::weak_ptr<Engine::WebRequest> request = routine->Request;
    VeskEngine::StopRoutine(handle);
    routine.reset();
    EXPECT_TRUE(request.expired());
    EXPECT_EQ(Engine::Network::RunningRequests(), 0);
}

TEST_F(WebRequestWrapperTest, PostsAFormAndLogsItsBody) {
    std::string body;
    const std::string url = Serve([&](const Cli::RequestInfo& r) {
                                body = r.body;
                                return Cli::Fault::None;
                            }).BaseUrl() + "/missing";
    Engine::WWWForm form;
    form.AddField("k", "v w");
    WebUtils::Request(url, form, "form");
    // The error line appears only once the request has ended, so the server has read the body by
    // then.
    ASSERT_TRUE(RunUntil([&] { return errorLines("WebRequest error.") == 1; }));
    // Form encoding turns the space in "v w" into a plus sign, and the log line below shows the
    // same encoded text.
    EXPECT_EQ(body, "k=v+w");
    EXPECT_TRUE(log().Contains(VeskLogType::Debug, "POST " + url + ", data=k=v+w, desc=form"));
}

} // namespace
} // namespace Tech::Vesk::Net
