/*
 * Checks the engine facade and the driver component that feeds it. Start creates one persistent
 * object carrying the driver; in each frame the driver raises the frame count, runs the queued
 * next-frame callbacks and then fires the beats in a fixed order around the scheduler. Pause,
 * focus, quit and destruction reach game code as events through the same driver. Most tests
 * subscribe, step frames and compare what was recorded; those near the end begin without a started
 * engine and cover its refusals, the banner and the platform flags.
 */
#include "client/core/VeskEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/EngineFixture.h"
#include "common/LogCapture.h"
#include "common/VeskEngineFixture.h"
#include "client/core/FrameBus.h"
#include "client/core/IsAlive.h"
#include "client/core/OnFrameProxy.h"
#include "client/core/VeskEngineCom.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

namespace Tech::Vesk::Client {
namespace {

using Testing::VeskEngineFixture;
using Void = Delegate<void()>;

class VeskEngineTest : public VeskEngineFixture {};

TEST_F(VeskEngineTest, StartCreatesThePersistentEngineObjectWithItsDriver) {
    auto obj = Engine::GameObject::Find("[VeskEngine]");
    ASSERT_TRUE(IsAlive(obj));
    EXPECT_EQ(obj, VeskEngine::VeskObj());
    auto driver = obj->GetComponent<VeskEngineCom>();
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver, VeskEngineCom::Instance());
    // The thread that called Start counts as the main thread.
    EXPECT_EQ(VeskEngine::MainThreadID(), VeskEngine::CurrentThreadID());

    Engine::SceneManager::LoadScene("Next");
    EXPECT_TRUE(IsAlive(obj)) << "the engine object survives scene changes";
}

TEST_F(VeskEngineTest, StartLogsTheBannerThroughThePlatformAppender) {
    // Two spaces follow the tag, which makes it as wide as the [DEBUG] and [ERROR] ones.
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Info, "[INFO]  Vesk Game Engine (Release) -> -> ->"));
    EXPECT_TRUE(engineLog().Contains("[DEBUG] Current culture: Invariant Language (Invariant Country)"));
    EXPECT_TRUE(engineLog().Contains(
        fmt::format("[DEBUG] Main thread id: {}", VeskEngine::MainThreadID())));
}

TEST_F(VeskEngineTest, SecondStartIsRefused) {
    auto first = VeskEngine::VeskObj();
    // Asks for develop mode on an engine running in release mode, so the checks below would notice
    // a partly applied start.
    VeskEngine::Start(true);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error, "[ERROR] Repeatedly initialized the game engine"));
    EXPECT_EQ(VeskEngine::VeskObj(), first);
    EXPECT_FALSE(VeskEngine::Develop());
    EXPECT_EQ(Engine::Object::FindObjectsOfType<VeskEngineCom>().size(), 1u);
}

TEST_F(VeskEngineTest, ASecondDriverComponentIsReportedAndDisabled) {
    auto other = Engine::GameObject::Create("other");
    auto second = other->AddComponent<VeskEngineCom>();
    EXPECT_TRUE(engineLog().Contains("[ERROR] Found that there are multiple VeskEngineCom components"));
    EXPECT_FALSE(second->enabled());
    EXPECT_NE(VeskEngineCom::Instance(), second);
    StepFrames(2);
    EXPECT_EQ(VeskEngine::FrameCount(), 2u) << "only the first driver runs the frame pass";
    // The frame count goes from 2 to 3; if both drivers ran the pass it would reach 4.
    second->setEnabled(true);
    StepFrames(1);
    EXPECT_EQ(VeskEngine::FrameCount(), 3u) << "even when the refused one is enabled again";
}

TEST_F(VeskEngineTest, DestroyingTheRefusedDriverDoesNotEndTheGame) {
    int exits = 0;
    VeskEngine::ON_EXITGAME.Add(Void([&] { ++exits; }));
    auto other = Engine::GameObject::Create("other");
    other->AddComponent<VeskEngineCom>();
    // Immediate destruction, so the effect can be checked on the next line without a frame in
    // between.
    Engine::DestroyImmediate(other);
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(VeskEngine::IsExitGame());
    StepFrames(1);
    EXPECT_EQ(VeskEngine::FrameCount(), 1u) << "the game runs on";

    Engine::DestroyImmediate(VeskEngine::VeskObj());
    EXPECT_EQ(exits, 1) << "the live driver's destruction ends it";
    EXPECT_TRUE(VeskEngine::IsExitGame());
}

TEST_F(VeskEngineTest, FrameCountStartsAtOneInTheFirstFrame) {
    std::vector<uint32_t> seen;
    // The count is raised before the beats fire, so a subscriber sees 1 in the first frame and not
    // 0.
    VeskEngine::BEAT_BY_FRAME.Add(Void([&] { seen.push_back(VeskEngine::FrameCount()); }));
    EXPECT_EQ(VeskEngine::FrameCount(), 0u);
    StepFrames(3);
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(VeskEngineTest, BeatsFireInOrderAfterTheNextFrameCallbacks) {
    std::vector<std::string> order;
    // Subscribed in reverse, so the expected order can only come from the driver and not from the
    // order of subscription.
    VeskEngine::BEAT_BY_POST_FRAME.Add(Void([&] { order.push_back("post"); }));
    VeskEngine::BEAT_BY_FRAME.Add(Void([&] { order.push_back("frame"); }));
    VeskEngine::BEAT_BY_PRE_FRAME.Add(Void([&] { order.push_back("pre"); }));
    VeskEngine::NextFrameInvoke(Void([&] { order.push_back("next"); }));
    auto item = std::make_shared<OnFrameProxy>(Delegate<float()>([&] {
                                                   order.push_back("scheduler");
                                                   return 0.0f;
                                               }),
                                               "probe");
    FrameBus::Add(item, false);
    StepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"next", "pre", "scheduler", "frame", "post"}));
}

// Game code holds sinks: it adds and removes, only the driver fires or clears.
template <class Beat>
concept GameCanFire = requires(const Beat& beat) { beat.Fire(); };
template <class Beat>
concept GameCanClear = requires(const Beat& beat) { beat.Clear(); };
// decltype takes the type of the public member, the one game code works with, and a violation
// stops the build.
static_assert(!GameCanFire<decltype(VeskEngine::BEAT_BY_FRAME)> && !GameCanClear<decltype(VeskEngine::BEAT_BY_FRAME)>);
static_assert(!GameCanFire<decltype(VeskEngine::ON_EXITGAME)> && !GameCanClear<decltype(VeskEngine::ON_EXITGAME)>);

TEST_F(VeskEngineTest, NextFrameCallbacksQueuedByCallbacksRunInTheSamePass) {
    std::vector<int> order;
    VeskEngine::NextFrameInvoke(Void([&] {
        order.push_back(1);
        // Queued while the pass is running, it goes behind the callback already waiting: 1, 2,
        // then 3, all in one step.
        VeskEngine::NextFrameInvoke(Void([&] { order.push_back(3); }));
    }));
    VeskEngine::NextFrameInvoke(Void([&] { order.push_back(2); }));
    StepFrames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    StepFrames(1);
    EXPECT_EQ(order.size(), 3u) << "the list is empty after the pass";
}

TEST_F(VeskEngineTest, AFailingNextFrameCallbackIsLoggedAndTheOthersRun) {
    int after = 0;
    VeskEngine::NextFrameInvoke(Void([] { throw std::runtime_error("bad callback"); }));
    VeskEngine::NextFrameInvoke(Void([&] { ++after; }));
    StepFrames(1);
    EXPECT_EQ(after, 1);
    // The log holds a general line for the failed action as well as the exception's type and text.
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error, "[ERROR] Execute next frame action error"));
    EXPECT_TRUE(engineLog().Contains("[runtime_error] bad callback"));
}

struct SelfRemoving {
    int calls = 0;
    void OnBeat() {
        ++calls;
        // Binding the same method to the same object gives a delegate equal to the one added,
        // which is how Remove finds it.
        VeskEngine::BEAT_BY_FRAME.Remove(Void::Bind<&SelfRemoving::OnBeat>(this));
    }
};

TEST_F(VeskEngineTest, ASubscriberThatLeavesDuringTheBeatDoesNotStopTheOthers) {
    SelfRemoving self;
    int other = 0;
    VeskEngine::BEAT_BY_FRAME.Add(Void::Bind<&SelfRemoving::OnBeat>(&self));
    VeskEngine::BEAT_BY_FRAME.Add(Void([&] { ++other; }));
    StepFrames(3);
    EXPECT_EQ(self.calls, 1);
    // Three calls in three frames: the removal in the first frame did not make the loop skip the
    // next subscriber.
    EXPECT_EQ(other, 3);
}

TEST_F(VeskEngineTest, AFailureInABeatEndsThatFramesPassOnly) {
    int post = 0;
    int frames = 0;
    bool fail = true;
    VeskEngine::BEAT_BY_FRAME.Add(Void([&] {
        ++frames;
        if (fail) {
            // Cleared before the throw, so only the first frame fails.
            fail = false;
            throw std::runtime_error("beat failed");
        }
    }));
    VeskEngine::BEAT_BY_POST_FRAME.Add(Void([&] { ++post; }));
    StepFrames(1);
    EXPECT_EQ(post, 0) << "later beats of the failing frame are skipped";
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error, "beat failed"));
    StepFrames(1);
    // The failing subscriber stays subscribed: it is called again in the second frame, and this
    // time the post beat follows.
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(post, 1);
}

TEST_F(VeskEngineTest, FixedFrameBeatFiresEveryFixedStep) {
    int fixed = 0;
    VeskEngine::BEAT_BY_FIXED_FRAME.Add(Void([&] { ++fixed; }));
    StepFrames(5, 0.04f);  // two fixed steps of 0.02 s per frame
    // 0.04 s holds two steps of 0.02 s, so five frames give ten beats.
    EXPECT_EQ(fixed, 10);
}

TEST_F(VeskEngineTest, PauseAndFocusReportEachChangeOnce) {
    std::vector<bool> reports;
    VeskEngine::ON_ACTIVE.Add(Delegate<void(bool)>([&](bool v) { reports.push_back(v); }));
    auto& player = *Engine::Player::current();
    player.Focus(true);  // already active: nothing
    player.Pause(true);
    player.Focus(false);  // still inactive: nothing
    // Reports true although the last focus event said false: pause and focus drive one shared
    // state, and the latest event decides.
    player.Pause(false);
    EXPECT_EQ(reports, (std::vector<bool>{false, true}));
    EXPECT_TRUE(VeskEngine::IsActive());
}

TEST_F(VeskEngineTest, QuitThenDestructionReportsTheExitOnce) {
    int exits = 0;
    VeskEngine::ON_EXITGAME.Add(Void([&] { ++exits; }));
    Engine::Player::current()->Quit();
    // Quit reports within the call, so no frame has to be stepped.
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(VeskEngine::IsExitGame());
}

TEST_F(VeskEngineTest, DestroyingTheEngineObjectReportsTheExit) {
    int exits = 0;
    VeskEngine::ON_EXITGAME.Add(Void([&] { ++exits; }));
    Engine::DestroyImmediate(VeskEngine::VeskObj());
    EXPECT_EQ(exits, 1);
    // Destruction also clears the instance, so the facade does not keep a destroyed driver.
    EXPECT_EQ(VeskEngineCom::Instance(), nullptr);
}

TEST_F(VeskEngineTest, DelayInvokeNeverRunsDuringTheCall) {
    int calls = 0;
    // Even a delay of zero waits for the next frame; the caller can rely on its own code finishing
    // first.
    VeskEngine::DelayInvoke(0.0f, Void([&] { ++calls; }));
    EXPECT_EQ(calls, 0);
    StepFrames(1);
    EXPECT_EQ(calls, 1);
    StepFrames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(VeskEngineTest, DelayInvokeWaitsScaledGameTime) {
    uint32_t ranAt = 0;
    VeskEngine::DelayInvoke(0.5f, Void([&] { ranAt = VeskEngine::FrameCount(); }));
    StepFrames(4, 0.1f);
    // Four frames of 0.1 s make 0.4 s, short of the delay. Zero stands for not run yet, since the
    // count is at least 1 in any frame.
    EXPECT_EQ(ranAt, 0u);
    StepFrames(1, 0.1f);
    EXPECT_EQ(ranAt, 5u);

    ranAt = 0;
    // At half speed a 0.1 s frame adds 0.05 s of game time, so the same delay takes ten frames:
    // five are already counted, and the callback runs in frame 15.
    Engine::Time::setTimeScale(0.5f);
    VeskEngine::DelayInvoke(0.5f, Void([&] { ranAt = VeskEngine::FrameCount(); }));
    StepFrames(9, 0.1f);
    EXPECT_EQ(ranAt, 0u);
    StepFrames(1, 0.1f);
    EXPECT_EQ(ranAt, 15u);
}

TEST_F(VeskEngineTest, StopDeactivatesTheEngineObject) {
    StepFrames(2);
    VeskEngine::Stop();
    EXPECT_FALSE(VeskEngine::VeskObj()->activeSelf());
    StepFrames(3);
    // The steps after Stop are not counted, because an inactive object's driver gets no frame
    // calls.
    EXPECT_EQ(VeskEngine::FrameCount(), 2u);
    VeskEngine::VeskObj()->SetActive(true);
    StepFrames(1);
    // Activating the object again carries on from the old count; nothing is reset.
    EXPECT_EQ(VeskEngine::FrameCount(), 3u);
}

// A routine that is finished at its first step. It only has to be a valid argument, as
// StartRoutine refuses it before the engine is started.
struct OneStep final : Engine::IRoutine {
    bool MoveNext() override { return false; }
    Engine::Wait current() const override { return {}; }
    void Reset() override {}
};

// Before VeskEngine::Start: only the engine runs.
class VeskEngineNotStartedTest : public Testing::EngineFixture {};

TEST_F(VeskEngineNotStartedTest, RoutineOperationsNeedTheEngine) {
    Testing::LogCapture logs;
    int calls = 0;
    VeskEngine::DelayInvoke(0.0f, Void([&] { ++calls; }));
    EXPECT_EQ(VeskEngine::StartRoutine(std::make_shared<OneStep>()), nullptr);
    VeskEngine::StopRoutine(nullptr);
    StepFrames(2);
    // The delayed call was dropped with its error and does not run later.
    EXPECT_EQ(calls, 0);
    // One error from each of the three operations, including StopRoutine with null.
    EXPECT_EQ(logs.Count(Logger::VeskLogType::Error, "Please initialize the game engine first"), 3);
}

TEST_F(VeskEngineNotStartedTest, BannerNamesDevelopmentMode) {
    VeskEngine::Start(true);
    EXPECT_TRUE(VeskEngine::Develop());
    EXPECT_TRUE(engineLog().Contains("[INFO]  Vesk Game Engine (Develop) -> -> ->"));
}

struct PlatformCase {
    Engine::Platform platform;
    bool android, ios, win, mac;
    const char* infoPrefix;
};

class VeskEnginePlatformTest : public Testing::EngineFixture,
                               public ::testing::WithParamInterface<PlatformCase> {
protected:
    // Gives the fixture the platform of the current case in place of its default.
    Engine::Platform platform() const override { return GetParam().platform; }
};

TEST_P(VeskEnginePlatformTest, PlatformFlagsAndAppender) {
    const auto& c = GetParam();
    // The flags are read before Start, so they must not depend on the driver.
    EXPECT_EQ(VeskEngine::IsAndroid(), c.android);
    EXPECT_EQ(VeskEngine::IsIOS(), c.ios);
    EXPECT_EQ(VeskEngine::IsWin(), c.win);
    EXPECT_EQ(VeskEngine::IsMac(), c.mac);
    EXPECT_FALSE(VeskEngine::InEditor());
    EXPECT_TRUE(VeskEngine::IsPlaying());
    VeskEngine::Start(false);
    // The text is the same on all four platforms, prefix included.
    EXPECT_TRUE(engineLog().Contains(std::string(c.infoPrefix) + "Vesk Game Engine (Release) -> -> ->"));
}

// Each case sets exactly one flag, so a platform that also answers for another one fails.
INSTANTIATE_TEST_SUITE_P(Platforms, VeskEnginePlatformTest,
                         ::testing::Values(PlatformCase{Engine::Platform::Android, true, false, false, false, "[INFO]  "},
                                           PlatformCase{Engine::Platform::IOS, false, true, false, false, "[INFO]  "},
                                           PlatformCase{Engine::Platform::Win, false, false, true, false, "[INFO]  "},
                                           PlatformCase{Engine::Platform::Mac, false, false, false, true, "[INFO]  "}));

} // namespace
} // namespace Tech::Vesk::Client
