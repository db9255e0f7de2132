// The main-thread check of the facades, once the engine driver has named the
// main thread.

#include "lite/core/MainThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "client/core/FrameBus.h"
#include "client/core/GameCmdBus.h"
#include "client/core/GameTime.h"
#include "client/core/MainThreadCallback.h"
#include "client/core/OnFrameProxy.h"
#include "client/core/VeskEngine.h"
#include "client/entity/GameEntities.h"
#include "common/EngineFixture.h"
#include "common/VeskEngineFixture.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/I18nEngine.h"
#include "lite/log/Log.h"
#include "lite/msg/MsgBus.h"

namespace Tech::Vesk::Client {
namespace {

// Runs `call` on a new thread; the text of the std::logic_error it threw, or
// "" when it threw none.
std::string failureOnAWorker(const std::function<void()>& call) {
    // Written on the worker and read after the join, so no lock is needed. An exception of another
    // type is not caught and would end the whole process, since it would leave the thread's
    // function.
    std::string failure;
    std::thread worker([&] {
        try {
            call();
        } catch (const std::logic_error& e) {
            failure = e.what();
        }
    });
    worker.join();
    return failure;
}

// The full text is compared, so a change to the message has to be made here too.
std::string expectedFailure(const std::string& facade) {
    return facade +
           " is used on the main thread only, but was called on another thread: post the call to the main "
           "thread with Tech::Vesk::Client::MainThreadCallback::Add";
}

struct OffMainCase {
    const char* facade;
    std::function<void()> call;
};

// Develop mode switches the check on whatever the build type, so these tests can count on the
// exception.
class DevelopModeTest : public Testing::VeskEngineFixture {
protected:
    bool develop() const override { return true; }
};

TEST_F(DevelopModeTest, MainThreadFacadesRefuseAnotherThreadAndNameTheFix) {
    auto item = std::make_shared<OnFrameProxy>();
    auto target = std::make_shared<int>(1);
    // Each name is the one the message must begin with. Adding to a beat is reported under
    // VeskEngine, the class that holds the beat.
    const std::vector<OffMainCase> cases{
        {"FrameBus", [&] { FrameBus::Add(item, false); }},
        {"GameCmdBus", [&] { GameCmdBus::CmdCount(target); }},
        {"GameEntities", [] { Entity::GameEntities::Get("e1"); }},
        {"GameTime", [] { GameTime::GetMSTimeStamp(); }},
        {"VeskEngine", [] { VeskEngine::NextFrameInvoke(Delegate<void()>([] {})); }},
        {"VeskEngine", [] { VeskEngine::BEAT_BY_FRAME.Add(Delegate<void()>([] {})); }},
        {"MsgBus", [] { Msg::MsgBus::SendMsg("Ping"); }},
        {"I18nEngine", [] { I18n::I18nEngine::GetKeys(I18n::LanguageType::English); }},
        {"TimeUtils", [] { Utils::TimeUtils::AdjustMSTime(0); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureOnAWorker(c.call), expectedFailure(c.facade)) << c.facade;
        // The same call passes on the main thread, which shows that the thread was refused and not
        // the arguments.
        EXPECT_NO_THROW(c.call()) << c.facade << " on the main thread";
    }
}

TEST_F(DevelopModeTest, TheWaysBackToTheMainThreadServeAnyThread) {
    int ran = 0;
    // Starts as the wrong answer, so the test fails if the worker never sets it.
    bool workerIsMain = true;
    int32_t mainIdSeen = 0;
    // The empty text means that none of the five calls threw, even with the check switched on.
    EXPECT_EQ(failureOnAWorker([&] {
                  workerIsMain = VeskEngine::IsMainThread();
                  mainIdSeen = VeskEngine::MainThreadID();
                  Logger::Log::Info("from a worker");
                  Utils::TimeUtils::GetMSTimeStamp();
                  MainThreadCallback::Add(Delegate<void()>([&] { ++ran; }));
              }),
              "");
    EXPECT_FALSE(workerIsMain);
    EXPECT_TRUE(VeskEngine::IsMainThread());
    // The id read on the worker is that of the test's own thread, not the worker's.
    EXPECT_EQ(mainIdSeen, VeskEngine::CurrentThreadID());
    StepFrames(1);
    EXPECT_EQ(ran, 1);
}

class ReleaseModeTest : public Testing::VeskEngineFixture {};

TEST_F(ReleaseModeTest, OnlyDebugBuildsCheckOutsideDevelopMode) {
    auto item = std::make_shared<OnFrameProxy>();
    const std::string failure = failureOnAWorker([&] { FrameBus::Add(item, false); });
    // The expected text follows the build: where the check is off, the call from the worker goes
    // through and yields an empty text.
    EXPECT_EQ(failure, MainThread::Checking() ? expectedFailure("FrameBus") : "");
    // Takes effect at once on an engine that is already running.
    VeskEngine::SetDevelop(true);
    EXPECT_TRUE(MainThread::Checking());
    EXPECT_EQ(failureOnAWorker([&] { FrameBus::Add(item, false); }), expectedFailure("FrameBus"));
}

class BeforeStartTest : public Testing::EngineFixture {};

TEST_F(BeforeStartTest, NothingIsCheckedUntilTheDriverNamesTheMainThread) {
    auto item = std::make_shared<OnFrameProxy>();
    // The check compares against a named main thread, and without VeskEngine::Start none has been
    // named, so calls from any thread pass.
    EXPECT_FALSE(MainThread::Checking());
    EXPECT_EQ(failureOnAWorker([&] { FrameBus::Add(item, false); }), "");
    bool workerIsMain = true;
    // The helper serves only to run the question on another thread; its result is not needed.
    failureOnAWorker([&] { workerIsMain = VeskEngine::IsMainThread(); });
    EXPECT_FALSE(workerIsMain) << "the engine knows its main thread from its start";
}

} // namespace
} // namespace Tech::Vesk::Client
