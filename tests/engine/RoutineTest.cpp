/*
 * Steps a player frame by frame to check when routines advance, what each kind of wait holds back
 * and what ends a routine early. Two sorts of routine feed the tests: a counter that shows how
 * many steps ran, and coroutines that append to a trace. StartRoutine runs the first step at once
 * and StepFrames drives the later ones, so a routine that is still going has taken one step more
 * than the frames stepped. The tests at the end use Coroutine and Wait directly, with no host or
 * player.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "TestComponents.h"
#include "engine/AsyncOperation.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace EngineTests {
namespace {

using Engine::Coroutine;
using Engine::GameObject;
using Engine::Wait;
using Engine::WaitSeconds;
using ::testing::ElementsAre;

// Steps through the plain routine contract: counts its steps, ends after `steps`.
class CountingRoutine : public Engine::IRoutine {
public:
    explicit CountingRoutine(int steps) : steps_(steps) {}
    int calls = 0;
    // The step is counted before the comparison, so the call that ends the routine is counted too.
    // With steps 3 the calls return true, true, false; with steps 1 the first call already returns
    // false.
    bool MoveNext() override { return ++calls < steps_; }
    Wait current() const override { return Wait{}; }
    void Reset() override { calls = 0; }

private:
    int steps_;
};

// The waits come in by value because the body goes on running after the caller's expression has
// ended, and a coroutine frame keeps its own copy of value parameters. The trace is a bare
// pointer, so that vector must outlive the routine. Two waits give three steps: "step1", "step2",
// "end".
Coroutine Script(std::vector<std::string>* trace, std::vector<Wait> waits) {
    for (size_t i = 0; i < waits.size(); ++i) {
        trace->push_back("step" + std::to_string(i + 1));
        co_yield waits[i];
    }
    trace->push_back("end");
}

class Routines : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        holder = GameObject::Create("holder");
        host = holder->AddComponent<Host>();
    }
    // Shared ownership keeps these objects readable after the engine has destroyed them, which the
    // tests on destroyed hosts rely on.
    std::shared_ptr<GameObject> holder;
    std::shared_ptr<Host> host;
    std::vector<std::string> trace;
};

TEST_F(Routines, FirstStepRunsInsideStartRoutineAndTheRestOncePerFrame) {
    auto routine = std::make_shared<CountingRoutine>(3);
    auto handle = host->StartRoutine(routine);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(routine->calls, 1);
    EXPECT_TRUE(handle->isRunning());
    EXPECT_EQ(handle->host(), host);

    StepFrames(1);
    EXPECT_EQ(routine->calls, 2);
    StepFrames(1);
    // The third call returned false, so it is counted and ends the routine in the same frame.
    EXPECT_EQ(routine->calls, 3);
    EXPECT_FALSE(handle->isRunning());
    // Spare frames prove that a finished routine is not called again.
    StepFrames(2);
    EXPECT_EQ(routine->calls, 3);
}

TEST_F(Routines, RoutineThatEndsInItsFirstStepIsNotRunning) {
    auto handle = host->StartRoutine(std::make_shared<CountingRoutine>(1));
    // A routine that is over before StartRoutine returns still yields a handle; null is kept for
    // starts that are refused.
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(handle->isRunning());
}

TEST_F(Routines, RoutineStartedDuringUpdateResumesInTheNextFrame) {
    std::shared_ptr<CountingRoutine> routine;
    // The action must run just once: a second run would put a fresh routine with a count of 1 in
    // place of the first, and the final check for 2 would fail.
    holder->AddComponent<Action>(
        [&](Action& self) {
            routine = std::make_shared<CountingRoutine>(5);
            self.StartRoutine(routine);
        },
        true);
    StepFrames(1);
    // The single call is the one made by StartRoutine itself. A count of 2 here would mean the
    // routine was also resumed later in the frame that started it.
    EXPECT_EQ(routine->calls, 1);
    StepFrames(1);
    EXPECT_EQ(routine->calls, 2);
}

TEST_F(Routines, CoroutineRunsItsBodyBetweenYields) {
    host->StartRoutine(Script(&trace, {Wait{}, Wait{}}));
    EXPECT_THAT(trace, ElementsAre("step1"));
    StepFrames(1);
    EXPECT_THAT(trace, ElementsAre("step1", "step2"));
    StepFrames(1);
    EXPECT_THAT(trace, ElementsAre("step1", "step2", "end"));
}

struct SecondsCase {
    const char* label;
    float span;
    float timeScale;
    int expectedFrames;  // frames of 0.25 s until the routine resumes; -1: not within 12
};

class SecondsWait : public Routines, public ::testing::WithParamInterface<SecondsCase> {};

// Starting the routine records "step1", so a trace of one entry means it is still waiting and a
// second entry means the wait is over. The limit of 12 frames stops the loop when scaled time
// stands still.
TEST_P(SecondsWait, ResumesOnceTheScaledTimeSinceTheYieldReachesTheSpan) {
    const SecondsCase& c = GetParam();
    Engine::Time::setTimeScale(c.timeScale);
    host->StartRoutine(Script(&trace, {WaitSeconds{c.span}}));
    int frames = 0;
    while (trace.size() == 1 && frames < 12) {
        StepFrames(1, 0.25f);
        ++frames;
    }
    // The frame count alone can't tell a resume in frame 12 from giving up there, so the trace
    // size decides between the count and -1.
    EXPECT_EQ(trace.size() == 2 ? frames : -1, c.expectedFrames);
}

// Scaled time per frame is 0.25 times the scale. A span of 0.6 is not reached after two frames
// (0.5) but is after three (0.75); at scale 0.5 each frame adds 0.125, so 0.5 takes four. The
// labels become part of the test names and so must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, SecondsWait,
                         ::testing::Values(SecondsCase{"ExactSpan", 0.5f, 1.0f, 2},
                                           SecondsCase{"SpanBetweenFrames", 0.6f, 1.0f, 3},
                                           SecondsCase{"SlowedDown", 0.5f, 0.5f, 4},
                                           SecondsCase{"SpedUp", 1.0f, 2.0f, 2},
                                           SecondsCase{"ZeroSpanIsNextFrame", 0.0f, 1.0f, 1},
                                           SecondsCase{"FrozenTime", 0.25f, 0.0f, -1}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(Routines, WaitOnAnOperationResumesOnceItIsDone) {
    auto operation = Engine::ManualAsyncOperation::Create();
    host->StartRoutine(Script(&trace, {Wait{operation}}));
    StepFrames(3);
    EXPECT_THAT(trace, ElementsAre("step1"));
    operation->Complete();
    StepFrames(1);
    EXPECT_THAT(trace, ElementsAre("step1", "end"));
}

TEST_F(Routines, WaitOnAnOperationThatIsAlreadyDoneResumesNextFrame) {
    auto operation = Engine::ManualAsyncOperation::Create();
    operation->Complete();
    host->StartRoutine(Script(&trace, {Wait{operation}}));
    // A finished operation does not let the body run on inside StartRoutine: the yield still costs
    // one frame.
    EXPECT_THAT(trace, ElementsAre("step1"));
    StepFrames(1);
    EXPECT_THAT(trace, ElementsAre("step1", "end"));
}

TEST_F(Routines, WaitOnADestroyedOperationDoesNotHang) {
    auto operation = Engine::ManualAsyncOperation::Create();
    host->StartRoutine(Script(&trace, {Wait{operation}}));
    // Nobody can complete the operation from here on, so the wait has to treat a destroyed
    // operation as over or the routine would never reach "end".
    Engine::Destroy(operation);
    StepFrames(1);
    EXPECT_THAT(trace, ElementsAre("step1", "end"));
}

TEST_F(Routines, StopRoutineEndsOnlyThatRoutine) {
    auto stopped = std::make_shared<CountingRoutine>(10);
    auto kept = std::make_shared<CountingRoutine>(10);
    auto handle = host->StartRoutine(stopped);
    host->StartRoutine(kept);

    host->StopRoutine(handle);
    EXPECT_FALSE(handle->isRunning());
    StepFrames(2);
    // The stopped routine keeps the one step from its start, while the other has 1 + 2 frames = 3.
    EXPECT_EQ(stopped->calls, 1);
    EXPECT_EQ(kept->calls, 3);
}

TEST_F(Routines, StopRoutineIgnoresHandlesOfOtherHosts) {
    // Both hosts sit on the same game object, so this shows that a routine belongs to the
    // component that started it and not to the object.
    auto other = holder->AddComponent<Host>();
    auto handle = other->StartRoutine(std::make_shared<CountingRoutine>(10));
    host->StopRoutine(handle);
    EXPECT_TRUE(handle->isRunning());
    host->StopAllRoutines();
    EXPECT_TRUE(handle->isRunning());
    other->StopAllRoutines();
    EXPECT_FALSE(handle->isRunning());
}

TEST_F(Routines, RoutineMayStopItselfDuringItsStep) {
    // The routine needs its own handle, which exists only once StartRoutine returns. The outer
    // pointer is a box that both sides share, and it is filled after the first step has run.
    auto handle = std::make_shared<std::shared_ptr<Engine::RoutineHandle>>();
    auto selfStopping = [](Host* h, std::shared_ptr<std::shared_ptr<Engine::RoutineHandle>> me,
                           std::vector<std::string>* out) -> Coroutine {
        out->push_back("step1");
        // This yield is needed: during the first step the box is still empty, so the handle can be
        // used from the second step on.
        co_yield Wait{};
        // Stopping does not cut the running step short. The body goes on to its next yield and is
        // then not resumed, so "never" stays out of the trace.
        h->StopRoutine(*me);
        out->push_back("stopped myself");
        co_yield Wait{};
        out->push_back("never");
    };
    *handle = host->StartRoutine(selfStopping(host.get(), handle, &trace));
    StepFrames(3);
    EXPECT_THAT(trace, ElementsAre("step1", "stopped myself"));
    EXPECT_FALSE((*handle)->isRunning());
}

TEST_F(Routines, DestroyingTheHostStopsItsRoutines) {
    auto routine = std::make_shared<CountingRoutine>(10);
    auto handle = host->StartRoutine(routine);
    Engine::Destroy(host);
    EXPECT_FALSE(handle->isRunning());
    StepFrames(2);
    EXPECT_EQ(routine->calls, 1);
}

TEST_F(Routines, HostDestroyingItselfInsideTheStepIsSafe) {
    // The host and the trace are passed as parameters, which the coroutine frame copies; captures
    // would live in the lambda object instead.
    auto destroyer = [](std::shared_ptr<Host> h, std::vector<std::string>* out) -> Coroutine {
        co_yield Wait{};
        // The immediate form removes the host in the middle of the step. The coroutine's own
        // pointer keeps the C++ object alive while the step runs on to its next yield.
        Engine::DestroyImmediate(h);
        out->push_back("after destroy");
        co_yield Wait{};
        out->push_back("never");
    };
    auto handle = host->StartRoutine(destroyer(host, &trace));
    StepFrames(3);
    EXPECT_THAT(trace, ElementsAre("after destroy"));
    EXPECT_FALSE(handle->isRunning());
}

TEST_F(Routines, DeactivatingTheHostObjectStopsItsRoutinesForGood) {
    auto routine = std::make_shared<CountingRoutine>(10);
    auto handle = host->StartRoutine(routine);
    holder->SetActive(false);
    EXPECT_FALSE(handle->isRunning());
    // Reactivating must not revive the routine: the count stays at the single step taken by
    // StartRoutine.
    holder->SetActive(true);
    StepFrames(2);
    EXPECT_EQ(routine->calls, 1);
}

TEST_F(Routines, DisablingOnlyTheHostComponentKeepsItsRoutinesRunning) {
    auto routine = std::make_shared<CountingRoutine>(10);
    auto handle = host->StartRoutine(routine);
    host->setEnabled(false);
    StepFrames(2);
    EXPECT_TRUE(handle->isRunning());
    // One step at the start plus two frames: unlike deactivating the game object, disabling the
    // component does not hold the routine back.
    EXPECT_EQ(routine->calls, 3);
}

TEST_F(Routines, InactiveOrDestroyedHostCannotStartRoutines) {
    holder->SetActive(false);
    auto routine = std::make_shared<CountingRoutine>(3);
    EXPECT_EQ(host->StartRoutine(routine), nullptr);
    // A refused start must not run the first step either.
    EXPECT_EQ(routine->calls, 0);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error,
                                     "Can't start a routine on holder (EngineTests::Host): the game object "
                                     "'holder' is inactive"));

    Engine::Destroy(holder);
    EXPECT_EQ(host->StartRoutine(routine), nullptr);
    EXPECT_TRUE(engineLog().Contains("Can't start a routine on holder (EngineTests::Host): the component is destroyed"));
    // The host is still destroyed here, yet the log must name the null routine, so that error is
    // not hidden by the state of the host.
    EXPECT_EQ(host->StartRoutine(std::shared_ptr<Engine::IRoutine>()), nullptr);
    EXPECT_TRUE(engineLog().Contains("the routine is null"));
}

TEST_F(Routines, ExceptionEndsTheRoutineAndIsLogged) {
    auto failing = [](std::vector<std::string>* out) -> Coroutine {
        out->push_back("step1");
        co_yield Wait{};
        throw std::runtime_error("bad step");
    };
    auto handle = host->StartRoutine(failing(&trace));
    auto healthy = std::make_shared<CountingRoutine>(10);
    host->StartRoutine(healthy);

    StepFrames(2);
    EXPECT_FALSE(handle->isRunning());
    // The other routine fails in the first of these frames. A count of 1 + 2 = 3 means this one
    // missed no frame because of it.
    EXPECT_EQ(healthy->calls, 3);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error,
                                     "Routine on holder (EngineTests::Host) threw std::runtime_error: bad step"));
}

TEST_F(Routines, ExceptionInTheFirstStepIsLoggedInsideStartRoutine) {
    auto failing = []() -> Coroutine {
        throw std::invalid_argument("no start");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // failing() itself, before StartRoutine is entered.
        co_return;
    };
    auto handle = host->StartRoutine(failing());
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(handle->isRunning());
    EXPECT_TRUE(engineLog().Contains("Routine on holder (EngineTests::Host) threw std::invalid_argument: no start"));
}

TEST(CoroutineHelper, YieldsWaitsAndCannotBeReset) {
    auto operation = Engine::ManualAsyncOperation::Create();
    auto body = [](std::shared_ptr<Engine::ManualAsyncOperation> op) -> Coroutine {
        co_yield WaitSeconds{0.5f};
        co_yield op;
        co_yield Wait{};
    };
    Coroutine routine = body(operation);
    ASSERT_TRUE(routine.MoveNext());
    // current() describes the yield that the latest MoveNext reached, so it is read between two
    // calls.
    EXPECT_EQ(routine.current().kind(), Wait::Kind::Seconds);
    EXPECT_FLOAT_EQ(routine.current().seconds(), 0.5f);
    ASSERT_TRUE(routine.MoveNext());
    EXPECT_EQ(routine.current().kind(), Wait::Kind::Operation);
    EXPECT_EQ(routine.current().operation(), operation);
    ASSERT_TRUE(routine.MoveNext());
    EXPECT_EQ(routine.current().kind(), Wait::Kind::NextFrame);
    EXPECT_FALSE(routine.MoveNext());
    // Resuming a finished coroutine is undefined in C++, so further calls have to answer false
    // without touching the body. The move below must carry that finished state along.
    EXPECT_FALSE(routine.MoveNext());

    Coroutine moved = std::move(routine);
    EXPECT_FALSE(moved.MoveNext());
    // EXPECT_THROW would check just the type; catching by hand lets the message be compared as
    // well.
    try {
        moved.Reset();
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "a coroutine cannot be reset");
    }
}

TEST(CoroutineHelper, FailureInTheBodyIsThrownFromMoveNext) {
    auto body = []() -> Coroutine {
        co_yield Wait{};
        throw std::runtime_error("inside");
    };
    Coroutine routine = body();
    EXPECT_TRUE(routine.MoveNext());
    EXPECT_THROW(routine.MoveNext(), std::runtime_error);
    // An exception that leaves the body also finishes the coroutine, so the next call reports the
    // end and does not throw again.
    EXPECT_FALSE(routine.MoveNext());
}

TEST(WaitValue, NullOperationMeansNextFrame) {
    EXPECT_EQ(Wait{}.kind(), Wait::Kind::NextFrame);
    // An empty pointer becomes a plain one-frame wait when the Wait is built, so nothing later has
    // to deal with an operation wait that has no operation.
    EXPECT_EQ(Wait{std::shared_ptr<Engine::AsyncOperation>()}.kind(), Wait::Kind::NextFrame);
}

} // namespace
} // namespace EngineTests
