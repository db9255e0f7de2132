/*
 * Steps the engine frame by frame and checks what a game would see: clock values, the order of
 * callbacks, quitting, and the configured settings. Most tests use a player that the fixture has
 * already started on the manual clock, so every frame length is chosen by the test and results can
 * be compared exactly. Recording components write their callbacks into a journal, which tests
 * clear after setting up so that only the events under test remain. The PlayerLifetime tests have
 * no fixture: they start and stop their own players and rely on none running when they begin.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "PlayerFixture.h"
#include "TestComponents.h"
#include "engine/AsyncOperation.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace EngineTests {
namespace {

using Engine::GameObject;
using Engine::Time;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PlayerLoop : public PlayerFixture {
protected:
    // A local in a test body would be gone before TearDown shuts the player down; a fixture member
    // is destroyed only after TearDown.
    Journal journal;  // outlives the player, which still reports to it at shutdown
};

TEST_F(PlayerLoop, TimeAdvancesScaledAndUnscaled) {
    // Two frames at full speed give 0.5 of game time and the third, at half speed, adds 0.125,
    // hence 0.625 against 0.75 of real time. Quarters and eighths are exact in binary, so the
    // doubles can be compared for equality.
    StepFrames(2, 0.25f);
    Time::setTimeScale(0.5f);
    StepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.125f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(Time::time(), 0.625);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 0.75);
    EXPECT_EQ(Time::frameCount(), 3u);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(PlayerLoop, LongFrameIsCappedForGameTimeButNotForRealTime) {
    player().Step(2.0f);
    // The cap in effect here is 0.3333, and it applies to the scaled delta only. Game time
    // therefore falls behind real time by the rest of the long frame.
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.3333f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 2.0);
    EXPECT_NEAR(Time::time(), 0.3333, 1e-6);
}

// Records the same two values from both callbacks, so the list shows how deltaTime changes its
// meaning between them within one frame.
class TimeProbe : public Engine::Component {
public:
    std::vector<std::pair<float, bool>> seen;  // deltaTime, inFixedTimeStep

protected:
    void FixedUpdate() override { seen.emplace_back(Time::deltaTime(), Time::inFixedTimeStep()); }
    void Update() override { seen.emplace_back(Time::deltaTime(), Time::inFixedTimeStep()); }
};

TEST_F(PlayerLoop, DeltaTimeInsideFixedUpdateIsTheFixedStep) {
    auto probe = GameObject::Create("probe")->AddComponent<TimeProbe>();
    // The two steps use up 0.04 and the remaining 0.01 is too short for a third. Update still sees
    // the whole 0.05.
    player().Step(0.05f);  // two fixed steps of 0.02
    using Seen = std::pair<float, bool>;
    EXPECT_THAT(probe->seen, ElementsAre(Seen{0.02f, true}, Seen{0.02f, true}, Seen{0.05f, false}));
}

TEST_F(PlayerLoop, InvalidArgumentsAreRejected) {
    EXPECT_THROW(Time::setTimeScale(-1.0f), std::invalid_argument);
    // NaN needs its own case because a plain "less than zero" test is false for it.
    EXPECT_THROW(Time::setTimeScale(NAN), std::invalid_argument);
    EXPECT_THROW(player().Step(-0.1f), std::invalid_argument);
    EXPECT_THROW(player().Step(INFINITY), std::invalid_argument);
    // Refused steps must not count as frames.
    EXPECT_EQ(Time::frameCount(), 0u);
    // Caught by hand to compare the message: std::invalid_argument is a logic_error too, so the
    // type alone would not tell this refusal from a bad configuration.
    try {
        Engine::Player::Start();
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Player::Start: a player is already running");
    }
}

// Both calls come from a component callback, in the middle of a frame. The exceptions are caught
// inside the callback, so the frame goes on to its end and is counted.
TEST_F(PlayerLoop, StepOrShutdownInsideAFrameIsRefused) {
    std::vector<std::string> errors;
    GameObject::Create("nested")->AddComponent<Action>(
        [&](Action&) {
            try {
                Engine::Player::current()->Step(0.1f);
            } catch (const std::logic_error& e) {
                errors.emplace_back(e.what());
            }
            try {
                Engine::Player::Shutdown();
            } catch (const std::logic_error& e) {
                errors.emplace_back(e.what());
            }
        },
        true);
    StepFrames(1);
    EXPECT_THAT(errors, ElementsAre("Player::Step called during a frame", "Player::Shutdown called during a frame"));
    EXPECT_EQ(Time::frameCount(), 1u);
}

// A countdown operation that writes to a shared trace when the engine ticks it.
class TracedOperation final : public Engine::AsyncOperation {
public:
    // Only borrows the trace, which must outlive the operation.
    explicit TracedOperation(std::vector<std::string>* trace) : trace_(trace) {}
    // Lets the test start the ticking from outside; without this call the engine would not be
    // ticking the operation.
    void track() { TrackInFlight(); }

protected:
    void Update() override {
        trace_->push_back("operation");
        // Completing on the first tick leaves a single "operation" entry in the trace.
        Complete();
    }

private:
    std::vector<std::string>* trace_;
};

// Gives every phase something to write, then runs one frame of 0.02, long enough for exactly one
// fixed step. The destroy and the scene load are both requested during Update, but the expected
// list shows them taking effect only after the operations and routines of that frame.
TEST_F(PlayerLoop, FramePhasesRunInTheDocumentedOrder) {
    Journal& trace = journal;
    auto doomed = GameObject::Create("doomed");
    doomed->AddComponent<Recorder>(&trace, "doomed");
    auto op = std::make_shared<TracedOperation>(&trace);
    op->track();
    auto driver = GameObject::Create("driver")->AddComponent<Action>(
        [&](Action&) {
            trace.push_back("update");
            Engine::Destroy(doomed);
            Engine::SceneManager::LoadScene("Next");
        },
        true);
    // Takes the trace as a parameter and captures nothing. A coroutine copies its parameters into
    // its own frame, while captures stay in the lambda object and are lost if that goes away
    // before the routine resumes.
    auto waiter = [](std::vector<std::string>* out) -> Engine::Coroutine {
        co_yield Engine::Wait{};
        out->push_back("routine");
    };
    driver->StartRoutine(waiter(&trace));
    Engine::DontDestroyOnLoad(driver->gameObject());
    const int token =
        Engine::SceneManager::AddSceneLoaded([&](const std::string& name) { trace.push_back("loaded " + name); });
    // Drops what the components wrote while they were being set up.
    trace.clear();

    player().Step(0.02f);
    // The handler is taken off again so that later scene loads do not write to the trace.
    Engine::SceneManager::RemoveSceneLoaded(token);
    EXPECT_THAT(trace, ElementsAre("doomed:FixedUpdate", "doomed:Start", "doomed:Update", "update", "operation",
                                   "routine", "doomed:OnDisable", "doomed:OnDestroy", "loaded Next"));
}

// Being disabled does not keep a component from these messages, but never having woken does. Each
// message reaches all receivers before the next one is sent.
TEST_F(PlayerLoop, PauseAndFocusReachEveryAwakeComponent) {
    GameObject::Create("a")->AddComponent<Recorder>(&journal, "a");
    GameObject::Create("disabled")->AddComponent<Recorder>(&journal, "disabled")->setEnabled(false);
    auto asleep = GameObject::Create("asleep");
    // Comes before AddComponent, so that the recorder never wakes up.
    asleep->SetActive(false);
    asleep->AddComponent<Recorder>(&journal, "asleep");
    journal.clear();

    player().Pause(true);
    player().Focus(false);
    player().Pause(false);
    EXPECT_THAT(journal, ElementsAre("a:Pause(true)", "disabled:Pause(true)", "a:Focus(false)",
                                     "disabled:Focus(false)", "a:Pause(false)", "disabled:Pause(false)"));
}

TEST_F(PlayerLoop, QuitDeliversOnApplicationQuitThenDestroysEverythingOnce) {
    auto a = GameObject::Create("a");
    a->AddComponent<Recorder>(&journal, "a");
    auto b = GameObject::Create("b");
    // The parent link decides the order of destruction: the quit message goes to a and then b, but
    // the child b is taken down before its parent.
    b->SetParent(a);
    b->AddComponent<Recorder>(&journal, "b");
    journal.clear();

    player().Quit();
    // The second call must add nothing to the journal.
    player().Quit();
    EXPECT_TRUE(player().hasQuit());
    EXPECT_THAT(journal, ElementsAre("a:Quit", "b:Quit", "b:OnDisable", "b:OnDestroy", "a:OnDisable",
                                     "a:OnDestroy"));
    // The test still holds both pointers, so the objects can be asked about their state after the
    // engine has destroyed them.
    EXPECT_TRUE(a->isDestroyed());
    EXPECT_TRUE(b->isDestroyed());
}

// The quitter is created first and asks to quit before "later" has had its turn. "later" still
// gets Start and Update, and the quit messages follow when the frame is over.
TEST_F(PlayerLoop, QuitDuringAFrameWaitsForTheEndOfThatFrame) {
    GameObject::Create("quitter")->AddComponent<Action>([](Action&) { Engine::Application::Quit(); }, true);
    auto later = GameObject::Create("later")->AddComponent<Recorder>(&journal, "later");
    journal.clear();

    StepFrames(1);
    EXPECT_TRUE(player().hasQuit());
    EXPECT_THAT(journal, ElementsAre("later:Start", "later:Update", "later:Quit", "later:OnDisable",
                                     "later:OnDestroy"));
}

TEST_F(PlayerLoop, RunUntilQuitStopsOnceQuitIsRequested) {
    int frames = 0;
    GameObject::Create("counter")->AddComponent<Action>([&](Action&) {
        // Called from inside the third frame, which is still finished and counted, so the loop
        // stops at 3.
        if (++frames == 3) Engine::Player::current()->RequestQuit();
    });
    player().RunUntilQuit();
    EXPECT_EQ(Time::frameCount(), 3u);
    EXPECT_TRUE(player().hasQuit());
}

// The join puts the request before the loop starts, so the outcome does not depend on thread
// timing. Even with the request pending, RunUntilQuit runs one frame before it ends.
TEST_F(PlayerLoop, RequestQuitFromAnotherThreadEndsTheLoop) {
    std::thread other([&] { player().RequestQuit(); });
    other.join();
    EXPECT_TRUE(player().quitRequested());
    player().RunUntilQuit();
    EXPECT_EQ(Time::frameCount(), 1u);
}

TEST_F(PlayerLoop, RunAdvancesByTheFrameIntervalUnderTheManualClock) {
    Engine::Application::setTargetFrameRate(30);
    // VSync has to be off, because it takes precedence over the target frame rate. Three frames of
    // 1/30 then make 0.1 seconds.
    Engine::QualitySettings::setVSyncCount(0);
    player().Run(3);
    EXPECT_EQ(Time::frameCount(), 3u);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.1, 1e-6);
}

TEST_F(PlayerLoop, FrameIntervalFollowsVSyncThenTargetFrameRateThenRefreshRate) {
    struct Case {
        int vSync;
        int target;
        double expected;
    };
    // With VSync on, its count multiplies the refresh interval and the target is ignored: {1, 30}
    // gives 1/60 and {2, -1} gives 2/60. With VSync off, a target of 30 gives 1/30, and -1 means
    // no target, so the refresh rate decides.
    for (const Case& c : {Case{1, 30, 1.0 / 60}, Case{2, -1, 2.0 / 60}, Case{0, 30, 1.0 / 30}, Case{0, -1, 1.0 / 60}}) {
        Engine::QualitySettings::setVSyncCount(c.vSync);
        Engine::Application::setTargetFrameRate(c.target);
        EXPECT_DOUBLE_EQ(player().frameInterval(), c.expected) << c.vSync << " " << c.target;
    }
}

TEST_F(PlayerLoop, MainThreadIsTheStartingThread) {
    EXPECT_EQ(Engine::Player::mainThreadId(), std::this_thread::get_id());
    EXPECT_EQ(Engine::Player::current(), &player());
    EXPECT_TRUE(Engine::Application::isPlaying());
}

class ConfiguredPlayer : public PlayerFixture {
protected:
    // SetUp calls this after filling in the folders and before starting the player. The values
    // differ from what other tests here see, such as a refresh rate of 30 against 60, so a facade
    // that ignored the configuration would be noticed.
    void Configure(Engine::PlayerConfig& config) override {
        config.platform = Engine::Platform::IOS;
        config.screenWidth = 720;
        config.screenHeight = 1280;
        config.dpi = 320.0f;
        config.refreshRate = 30;
        config.fixedDeltaTime = 0.05f;
    }
};

TEST_F(ConfiguredPlayer, FacadesReportTheConfiguration) {
    EXPECT_EQ(Engine::Application::platform(), Engine::Platform::IOS);
    EXPECT_EQ(Engine::Screen::width(), 720);
    EXPECT_EQ(Engine::Screen::height(), 1280);
    EXPECT_FLOAT_EQ(Engine::Screen::dpi(), 320.0f);
    EXPECT_EQ(Engine::Screen::refreshRate(), 30);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.05f);
    EXPECT_EQ(Engine::Application::packagePath(), folder() / "package");
    EXPECT_EQ(Engine::Application::dataPath(), folder() / "data");
    // No test code creates this folder; starting the player does.
    EXPECT_TRUE(std::filesystem::is_directory(folder() / "data"));
    EXPECT_EQ(Engine::Application::targetFrameRate(), -1);
    EXPECT_EQ(Engine::QualitySettings::vSyncCount(), 1);

    // Afterwards Screen reports the new size, no longer the configured one.
    Engine::Screen::SetResolution(1280, 720);
    EXPECT_EQ(Engine::Screen::width(), 1280);
    EXPECT_EQ(Engine::Screen::height(), 720);
}

TEST(PlayerLifetime, ShutdownQuitsDestroysAndResets) {
    Engine::PlayerConfig config;
    config.echoLogToConsole = false;
    config.platform = Engine::Platform::Mac;
    // The process id keeps test runs that go on at the same time out of each other's folders.
    config.dataPath = std::filesystem::temp_directory_path() / ("vesk-engine-life-" + std::to_string(::getpid()));
    Engine::Player& player = Engine::Player::Start(config);
    // May be a local here, because the body itself shuts the player down before the journal goes
    // out of scope.
    Journal journal;
    auto go = GameObject::Create("a");
    go->AddComponent<Recorder>(&journal, "a");
    player.Step(0.5f);
    journal.clear();

    Engine::Player::Shutdown();
    EXPECT_THAT(journal, ElementsAre("a:Quit", "a:OnDisable", "a:OnDestroy"));
    EXPECT_EQ(Engine::Player::current(), nullptr);
    EXPECT_EQ(Time::frameCount(), 0u);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    // The player was configured as Mac, so reading Android shows that the facade has gone back to
    // its default.
    EXPECT_EQ(Engine::Application::platform(), Engine::Platform::Android);
    Engine::Player::Shutdown();  // nothing to do

    // A new player can start after a shutdown, with the same configuration.
    Engine::Player::Start(config);
    EXPECT_NE(Engine::Player::current(), nullptr);
    Engine::Player::Shutdown();
    std::filesystem::remove_all(config.dataPath);
}

TEST(PlayerLifetime, InvalidConfigurationIsRejected) {
    struct Case {
        float fixed;
        float maximum;
    };
    for (const Case& c : {Case{0.0f, 0.3f}, Case{-1.0f, 0.3f}, Case{0.02f, 0.0f}, Case{NAN, 0.3f}}) {
        Engine::PlayerConfig config;
        config.fixedDeltaTime = c.fixed;
        config.maximumDeltaTime = c.maximum;
        EXPECT_THROW(Engine::Player::Start(config), std::invalid_argument) << c.fixed << " " << c.maximum;
        // A refused start must leave no half-made player behind, or the next case would fail with
        // "already running".
        EXPECT_EQ(Engine::Player::current(), nullptr);
    }
}

// Real time cannot be predicted, so only its direction is checked: it never runs backwards. Two
// quick frames may even measure the same instant, hence "greater or equal".
TEST(PlayerLifetime, RealClockMeasuresElapsedTime) {
    Engine::PlayerConfig config;
    config.echoLogToConsole = false;
    config.clock = Engine::ClockMode::Real;
    config.dataPath = std::filesystem::temp_directory_path() / ("vesk-engine-real-" + std::to_string(::getpid()));
    Engine::Player& player = Engine::Player::Start(config);
    player.RunFrame();
    const double first = Time::realtimeSinceStartup();
    player.RunFrame();
    EXPECT_GE(Time::unscaledDeltaTime(), 0.0f);
    EXPECT_GE(Time::realtimeSinceStartup(), first);
    EXPECT_EQ(Time::frameCount(), 2u);
    Engine::Player::Shutdown();
    std::filesystem::remove_all(config.dataPath);
}

} // namespace
} // namespace EngineTests
