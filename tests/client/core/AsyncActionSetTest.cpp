/*
 * Exercises a set that starts several asynchronous actions, polls them as frames pass and reports
 * through one callback when all have ended. FrameAction supplies actions with a known end frame,
 * so a test can compare the callback's frame with exact numbers. Control runs from Create through
 * Add to Start, and StepFrames then drives the polling. The last fixture leaves the engine
 * unstarted, which shows that the polling depends on it.
 */
#include "client/core/AsyncActionSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "common/EngineFixture.h"
#include "common/LogCapture.h"
#include "common/VeskEngineFixture.h"
#include "client/core/IdentityHash.h"
#include "client/core/VeskEngine.h"

namespace Tech::Vesk::Client {
namespace {

// Ends a given number of frames after it started.
class FrameAction : public IAsyncAction {
public:
    explicit FrameAction(uint32_t frames) : frames_(frames) {}
    void Start() override {
        ++starts;
        // The count and the end frame are set before the throw, so an action whose start fails
        // still has an end that IsEnd can reach.
        endFrame_ = VeskEngine::FrameCount() + frames_;
        if (failStart) throw std::runtime_error("start failed");
    }
    // Without the test on starts, an action never started would count as ended at once, because
    // endFrame_ begins at 0.
    bool IsEnd() override { return starts > 0 && VeskEngine::FrameCount() >= endFrame_; }

    int starts = 0;
    bool failStart = false;

private:
    uint32_t frames_;
    uint32_t endFrame_ = 0;
};

class AsyncActionSetTest : public Testing::VeskEngineFixture {};

TEST_F(AsyncActionSetTest, AnEmptySetCompletesInsideStart) {
    auto set = AsyncActionSet::Create();
    int done = 0;
    set->Start(Delegate<void()>([&] { ++done; }));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(set->IsStart());
}

TEST_F(AsyncActionSetTest, ASecondStartIsRefused) {
    auto set = AsyncActionSet::Create();
    int done = 0;
    set->Start(Delegate<void()>([&] { ++done; }));
    // Adding 10 instead of 1 tells the callbacks apart: a result of 1 means that the first ran
    // once and the second not at all.
    set->Start(Delegate<void()>([&] { done += 10; }));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(engineLog().Contains("[ERROR] AsyncActionSet already started : " +
                                     std::to_string(IdentityHashCode(set.get()))));
}

TEST_F(AsyncActionSetTest, TheCallbackRunsOnceInTheFrameTheLastActionEnds) {
    auto set = AsyncActionSet::Create();
    auto slow = std::make_shared<FrameAction>(3);
    auto quick = std::make_shared<FrameAction>(1);
    set->Add(slow);
    set->Add(quick);
    std::vector<uint32_t> doneAt;
    set->Start(Delegate<void()>([&] { doneAt.push_back(VeskEngine::FrameCount()); }));
    StepFrames(2);
    EXPECT_TRUE(doneAt.empty());
    StepFrames(3);
    // Both actions start in frame 0, so quick ends in frame 1 and slow in frame 3. Stepping on to
    // frame 5 shows that the callback does not repeat.
    EXPECT_EQ(doneAt, (std::vector<uint32_t>{3}));
    EXPECT_EQ(slow->starts, 1);
}

TEST_F(AsyncActionSetTest, StartFailuresAreLoggedAndTheOthersStart) {
    auto set = AsyncActionSet::Create();
    auto failing = std::make_shared<FrameAction>(0);
    failing->failStart = true;
    auto fine = std::make_shared<FrameAction>(0);
    // The failing action goes in first, so the start of the second proves that the exception did
    // not cut the loop short.
    set->Add(failing);
    set->Add(fine);
    set->Start({});
    EXPECT_EQ(fine->starts, 1);
    EXPECT_TRUE(engineLog().Contains("[ERROR] Start async action error : start failed"));
}

TEST_F(AsyncActionSetTest, ActionsAddedAfterStartArePolledButNeverStarted) {
    auto set = AsyncActionSet::Create();
    set->Add(std::make_shared<FrameAction>(5));
    int done = 0;
    set->Start(Delegate<void()>([&] { ++done; }));
    auto late = std::make_shared<FrameAction>(0);
    // A duration of 0 would end this action immediately if it were started. The set keeps waiting
    // for it even after the first action ends in frame 5.
    set->Add(late);
    StepFrames(10);
    EXPECT_EQ(late->starts, 0);
    EXPECT_EQ(done, 0) << "the unstarted action never ends";
}

TEST_F(AsyncActionSetTest, AFailingCallbackIsLogged) {
    auto set = AsyncActionSet::Create();
    // The set is empty, so the callback throws inside Start. The exception must become a log entry
    // and not reach the caller.
    set->Start(Delegate<void()>([] { throw std::runtime_error("callback failed"); }));
    EXPECT_TRUE(engineLog().Contains("[ERROR] AsyncActionSet callback error : callback failed"));
}

class AsyncActionSetNoEngineTest : public Testing::EngineFixture {};

TEST_F(AsyncActionSetNoEngineTest, WithoutTheEngineTheSetIsNeverPolled) {
    Testing::LogCapture logs;
    auto set = AsyncActionSet::Create();
    int done = 0;
    // With the engine running, an empty set would complete inside this call. Here even that first
    // check is missing, and one error is logged instead.
    set->Start(Delegate<void()>([&] { ++done; }));
    StepFrames(2);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(logs.Count(Logger::VeskLogType::Error, "Please initialize the game engine first"), 1);
}

} // namespace
} // namespace Tech::Vesk::Client
