/*
 * Tests two ways to wait for an engine operation: a wrapper routine that is stepped by frames, and
 * an awaiter that resumes a coroutine. A ManualAsyncOperation stands at the centre of both, since
 * the test decides when its progress changes and when it completes. The wrapper notices completion
 * in a later frame step, whereas the awaiter's continuation runs inside Complete itself.
 */
#include "client/core/AsyncOperationAwaiter.h"
#include "client/core/AsyncOperationWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/EngineFixture.h"
#include "common/LogCapture.h"
#include "common/VeskEngineFixture.h"
#include "client/core/Task.h"
#include "client/core/VeskEngine.h"
#include "engine/AsyncOperation.h"

namespace Tech::Vesk::Client {
namespace {

using Op = Engine::ManualAsyncOperation;

class AsyncOperationTest : public Testing::VeskEngineFixture {};

TEST_F(AsyncOperationTest, WrapperReportsProgressOnceThenCompletion) {
    auto op = Op::Create();
    op->setProgress(0.25f);
    std::vector<std::string> events;
    // The routine takes its first step inside this call, which is why progress 0.25 is reported
    // before any frame passes.
    auto handle = VeskEngine::StartAsyncOperation<Op>(
        op, Delegate<void(const std::shared_ptr<Op>&)>([&](const std::shared_ptr<Op>& done) {
            events.push_back(done == op ? "completed" : "wrong op");
        }),
        Delegate<void(float)>([&](float p) { events.push_back(fmt::format("progress {}", p)); }));
    ASSERT_TRUE(handle);
    // This change stays unreported: the wrapper gives the progress once at its first step and once
    // more, as 1, when the operation is done.
    op->setProgress(0.5f);
    StepFrames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"progress 0.25"})) << "the routine waits on the operation";
    op->Complete();
    StepFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"progress 0.25", "progress 1", "completed"}));
    EXPECT_FALSE(handle->isRunning());
}

TEST_F(AsyncOperationTest, WrapperOverADoneOperationCompletesInItsFirstStep) {
    auto op = Op::Create();
    op->Complete();
    std::vector<std::string> events;
    // No frame is stepped in this test, so both events must come from the first step inside
    // StartAsyncOperation. The starting progress is not reported separately; the final 1 is the
    // sole progress event.
    VeskEngine::StartAsyncOperation<Op>(
        op, Delegate<void(const std::shared_ptr<Op>&)>([&](const std::shared_ptr<Op>&) { events.push_back("done"); }),
        Delegate<void(float)>([&](float p) { events.push_back(fmt::format("progress {}", p)); }));
    EXPECT_EQ(events, (std::vector<std::string>{"progress 1", "done"}));
}

TEST_F(AsyncOperationTest, WrapperWithoutOperationFinishesAtOnce) {
    // With a null operation, the first MoveNext returns false, so there is nothing to wait for and
    // no callback is needed.
    AsyncOperationWrapper<Op> wrapper(nullptr, {}, {});
    EXPECT_FALSE(wrapper.MoveNext());
}

TEST_F(AsyncOperationTest, AwaiterRunsItsContinuationOnCompletion) {
    auto op = Op::Create();
    AsyncOperationAwaiter awaiter(op);
    EXPECT_FALSE(awaiter.IsCompleted());
    int resumed = 0;
    awaiter.OnCompleted(Delegate<void()>([&] { resumed += 10; }));
    awaiter.OnCompleted(Delegate<void()>([&] { ++resumed; }));  // replaces the first
    op->Complete();
    // The awaiter holds one continuation. Had both been kept, the result would be 11; had the
    // first survived alone, it would be 10.
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(awaiter.IsCompleted());
}

TEST_F(AsyncOperationTest, AwaiterOverADoneOperationCallsNothing) {
    auto op = Op::Create();
    op->Complete();
    AsyncOperationAwaiter awaiter(op);
    EXPECT_TRUE(awaiter.IsCompleted());
    int resumed = 0;
    // A continuation handed over after completion is not run, so a caller has to ask IsCompleted
    // first and carry on by itself when that is true.
    awaiter.OnCompleted(Delegate<void()>([&] { ++resumed; }));
    EXPECT_EQ(resumed, 0);
}

// The operation is taken by value so that the coroutine frame shares ownership across the
// suspension. The log is a plain pointer and must outlive the task.
Task<int> waitThenAnswer(std::shared_ptr<Op> op, std::vector<std::string>* log) {
    log->push_back("before");
    co_await AsyncOperationAwaiter(op);
    log->push_back("after");
    co_return 42;
}

TEST_F(AsyncOperationTest, CoroutinesAwaitEngineOperations) {
    auto op = Op::Create();
    std::vector<std::string> log;
    // The body runs at once up to its co_await, so "before" is logged by the time the call
    // returns.
    Task<int> task = waitThenAnswer(op, &log);
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));
    EXPECT_FALSE(task.IsCompleted());
    // Completion resumes the coroutine within this call, without a frame step, so the log and the
    // result can be checked right after it.
    op->Complete();
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(task.Result(), 42);
}

class AsyncOperationNoEngineTest : public Testing::EngineFixture {};

TEST_F(AsyncOperationNoEngineTest, StartAsyncOperationNeedsTheEngine) {
    Testing::LogCapture logs;
    EXPECT_EQ(VeskEngine::StartAsyncOperation<Op>(Op::Create()), nullptr);
    EXPECT_EQ(logs.Count(Logger::VeskLogType::Error, "Please initialize the game engine first"), 1);
}

} // namespace
} // namespace Tech::Vesk::Client
