/*
 * Checks the life of an asynchronous operation: how listeners are called, how progress is
 * reported, how frames tick it and how a coroutine waits on it. The listener and progress tests
 * complete a ManualAsyncOperation by hand, while the others use a Countdown that completes itself.
 * Start registers the Countdown for ticking, and it then advances as the test calls StepFrames.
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

using Engine::ManualAsyncOperation;
using ::testing::ElementsAre;

// Completes itself after a number of engine ticks.
class Countdown final : public Engine::AsyncOperation {
public:
    static std::shared_ptr<Countdown> Start(int ticks) {
        auto op = std::make_shared<Countdown>(ticks);
        op->TrackInFlight();
        return op;
    }
    explicit Countdown(int ticks) : AsyncOperation("Countdown"), total_(ticks), left_(ticks) {}
    int updates = 0;

protected:
    // With a total of 3, the first tick lowers left_ to 2 and reports 1/3. The decrement happens
    // inside the progress expression, so the zero check below sees the new value. The total must
    // be at least 1, since a countdown from 0 would step to -1 and miss that check.
    void Update() override {
        ++updates;
        setProgress(static_cast<float>(total_ - --left_) / static_cast<float>(total_));
        if (left_ == 0) Complete();
    }

private:
    int total_;
    int left_;
};

using AsyncOperations = PlayerFixture;

TEST_F(AsyncOperations, CompletionFiresOnceInSubscriptionOrder) {
    auto op = ManualAsyncOperation::Create();
    std::vector<std::string> calls;
    op->AddCompleted([&](Engine::AsyncOperation& done) {
        calls.push_back("first");
        EXPECT_EQ(&done, op.get());
        EXPECT_TRUE(done.isDone());
    });
    op->AddCompleted([&](Engine::AsyncOperation&) { calls.push_back("second"); });
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);

    op->Complete();
    // The repeated call must change nothing, or the list below would hold four entries.
    op->Complete();
    EXPECT_THAT(calls, ElementsAre("first", "second"));
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
}

TEST_F(AsyncOperations, SubscribingAfterCompletionCallsAtOnce) {
    auto op = ManualAsyncOperation::Create();
    op->Complete();
    int calls = 0;
    op->AddCompleted([&](Engine::AsyncOperation&) { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST_F(AsyncOperations, ListenerAddedDuringCompletionIsCalledAtOnce) {
    auto op = ManualAsyncOperation::Create();
    std::vector<std::string> calls;
    op->AddCompleted([&](Engine::AsyncOperation& done) {
        calls.push_back("outer");
        // Subscribes while the listeners are being run; the inner one must still be called before
        // Complete returns.
        done.AddCompleted([&](Engine::AsyncOperation&) { calls.push_back("inner"); });
    });
    op->Complete();
    EXPECT_THAT(calls, ElementsAre("outer", "inner"));
}

TEST_F(AsyncOperations, FailingListenerIsReportedAndTheNextOneStillRuns) {
    auto op = ManualAsyncOperation::Create();
    bool secondRan = false;
    op->AddCompleted([](Engine::AsyncOperation&) { throw std::runtime_error("listener failed"); });
    op->AddCompleted([&](Engine::AsyncOperation&) { secondRan = true; });
    op->Complete();
    EXPECT_TRUE(secondRan);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error,
                                     "Completion listener of ManualAsyncOperation threw std::runtime_error: "
                                     "listener failed"));
}

TEST_F(AsyncOperations, ProgressIsClampedAndFrozenOnceDone) {
    struct Case {
        float given;
        float expected;
    };
    auto op = ManualAsyncOperation::Create();
    // The step from 1.0 back to 0.25 shows that reaching full progress does not freeze the value,
    // as Complete does.
    for (const Case& c : {Case{0.5f, 0.5f}, Case{-1.0f, 0.0f}, Case{2.0f, 1.0f}, Case{0.25f, 0.25f}}) {
        op->setProgress(c.given);
        EXPECT_FLOAT_EQ(op->progress(), c.expected) << c.given;
    }
    op->Complete();
    op->setProgress(0.1f);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
}

TEST_F(AsyncOperations, InFlightOperationIsTickedEachFrameUntilDone) {
    auto op = Countdown::Start(3);
    StepFrames(1);
    EXPECT_EQ(op->updates, 1);
    EXPECT_NEAR(op->progress(), 1.0f / 3.0f, 1e-6f);
    // Two more ticks finish the countdown; the two surplus frames would raise updates above 3 if
    // ticking went on.
    StepFrames(4);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->updates, 3);
}

TEST_F(AsyncOperations, DestroyedOperationIsNoLongerTicked) {
    auto op = Countdown::Start(5);
    StepFrames(1);
    Engine::Destroy(op);
    StepFrames(2);
    // The test's own shared_ptr keeps the destroyed operation readable here.
    EXPECT_EQ(op->updates, 1);
    EXPECT_FALSE(op->isDone());
}

TEST_F(AsyncOperations, RoutineWaitingOnAnOperationResumesInTheFrameItCompletes) {
    auto op = Countdown::Start(2);
    auto host = Engine::GameObject::Create("holder")->AddComponent<Host>();
    std::vector<unsigned> resumedAt;
    // The awaited operation and the output pointer are parameters, so they are kept in the
    // coroutine's frame while it is suspended.
    auto waiter = [](std::shared_ptr<Countdown> awaited, std::vector<unsigned>* out) -> Engine::Coroutine {
        co_yield awaited;
        out->push_back(Engine::Time::frameCount());
    };
    host->StartRoutine(waiter(op, &resumedAt));
    StepFrames(3);
    // The countdown of 2 completes in the second frame, so a waiter resumed one frame late would
    // record 3.
    EXPECT_THAT(resumedAt, ElementsAre(2u));
}

} // namespace
} // namespace EngineTests
