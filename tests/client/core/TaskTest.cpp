/*
 * Checks the coroutine task type and the source that completes a task from outside. A coroutine
 * starts running inside the call that creates it and stops at the first await that is not ready.
 * SetResult on the main thread resumes it within the call; from another thread the continuation is
 * held until a frame runs on the main thread. Results and exceptions are both stored in the task
 * and come out through Result or co_await.
 */
#include "client/core/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/EngineFixture.h"
#include "common/VeskEngineFixture.h"
#include "client/core/VeskEngine.h"

namespace Tech::Vesk::Client {
namespace {

class TaskTest : public Testing::VeskEngineFixture {};

Task<int> answer() { co_return 42; }

// The parameters are references and the coroutine reads them again after it resumes, so source and
// log must outlive the task.
Task<std::string> describe(TaskCompletionSource<int>& source, std::vector<std::string>& log) {
    log.push_back("start");
    int n = co_await source.GetTask();
    log.push_back("resumed");
    co_return "n=" + std::to_string(n);
}

Task<void> failing() {
    throw std::runtime_error("inside the task");
    // Never reached, but it makes the function a coroutine. Without it the throw would leave the
    // call directly instead of being stored in the returned task.
    co_return;
}

Task<int> catchesInner() {
    try {
        co_await failing();
    } catch (const std::runtime_error& e) {
        co_return static_cast<int>(std::string(e.what()).size());
    }
    // Reached only if the await does not throw, so the caller can tell the two outcomes apart.
    co_return -1;
}

TEST_F(TaskTest, ACoroutineRunsUntilItsFirstSuspension) {
    Task<int> done = answer();
    EXPECT_TRUE(done.IsCompleted());
    EXPECT_EQ(done.Result(), 42);

    TaskCompletionSource<int> source;
    std::vector<std::string> log;
    Task<std::string> task = describe(source, log);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_FALSE(task.IsCompleted());
    // Asking too early throws; it does not block until the result is there.
    EXPECT_THROW(task.Result(), std::logic_error);
    source.SetResult(7);
    // The coroutine has already run on to its end inside SetResult, with no frame stepped.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "resumed"}));
    EXPECT_EQ(task.Result(), "n=7");
}

TEST_F(TaskTest, FailuresTravelAsExceptions) {
    Task<void> task = failing();
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.Result(), std::runtime_error);
    // The text "inside the task" has 15 characters, so 15 proves that the catch block saw the
    // original message.
    EXPECT_EQ(catchesInner().Result(), 15);
    Task<int> faulted = Task<int>::FromException(std::make_exception_ptr(std::out_of_range("x")));
    EXPECT_THROW(faulted.Result(), std::out_of_range);
}

TEST_F(TaskTest, CompletionCallbacksRunOnceWithTheTask) {
    TaskCompletionSource<int> source;
    std::vector<int> seen;
    source.GetTask().OnCompleted(Delegate<void(const Task<int>&)>([&](const Task<int>& t) { seen.push_back(t.Result()); }));
    EXPECT_TRUE(seen.empty());
    source.SetResult(3);
    EXPECT_EQ(seen, (std::vector<int>{3}));
    // Already completed: at once.
    Task<int>::FromResult(4).OnCompleted(Delegate<void(const Task<int>&)>([&](const Task<int>& t) { seen.push_back(t.Result()); }));
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));
    // A source can be completed once only; the second attempt throws.
    EXPECT_THROW(source.SetResult(5), std::logic_error);
}

TEST_F(TaskTest, AFailingCompletionCallbackIsLogged) {
    Task<void>::Completed().OnCompleted(
        Delegate<void(const Task<void>&)>([](const Task<void>&) { throw std::runtime_error("callback broke"); }));
    // OnCompleted itself does not throw: the callback's failure ends in the log.
    EXPECT_TRUE(engineLog().Contains("[ERROR] Task completion callback error : callback broke"));
}

TEST_F(TaskTest, CompletionFromAnotherThreadResumesOnTheMainThread) {
    TaskCompletionSource<int> source;
    std::vector<std::string> log;
    Task<std::string> task = describe(source, log);
    int32_t resumedOn = 0;
    task.OnCompleted(Delegate<void(const Task<std::string>&)>([&](const Task<std::string>&) {
        resumedOn = VeskEngine::CurrentThreadID();
    }));
    std::thread worker([&] { source.SetResult(9); });
    worker.join();
    // The result is set, yet describe has not resumed, so its own task is still open.
    EXPECT_FALSE(task.IsCompleted()) << "the continuation waits for the main thread";
    StepFrames(1);
    EXPECT_EQ(task.Result(), "n=9");
    EXPECT_EQ(resumedOn, VeskEngine::MainThreadID());
}

// The engine's player runs, the framework's driver has not started yet.
class TaskBeforeStartTest : public Testing::EngineFixture {};

TEST_F(TaskBeforeStartTest, ACompletionOnAWorkerBeforeTheDriverStartsWaitsForTheMainThread) {
    TaskCompletionSource<int> source;
    std::vector<std::string> log;
    Task<std::string> task = describe(source, log);
    int32_t resumedOn = 0;
    task.OnCompleted(Delegate<void(const Task<std::string>&)>([&](const Task<std::string>&) {
        resumedOn = VeskEngine::CurrentThreadID();
    }));
    std::thread worker([&] { source.SetResult(5); });
    worker.join();
    EXPECT_FALSE(task.IsCompleted()) << "the continuation waits for the main thread";
    // Still the initial value, so the callback has not run on the worker either.
    EXPECT_EQ(resumedOn, 0);

    VeskEngine::Start(false);
    StepFrames(1);
    EXPECT_EQ(task.Result(), "n=5");
    // The continuation was queued before Start and still runs on the thread that is the main
    // thread afterwards.
    EXPECT_EQ(resumedOn, VeskEngine::CurrentThreadID()) << "the test's thread started the player";
}

TEST(TaskEmpty, AnEmptyTaskRefusesUse) {
    Task<int> none;
    EXPECT_FALSE(none.Valid());
    EXPECT_THROW(none.IsCompleted(), std::logic_error);
}

} // namespace
} // namespace Tech::Vesk::Client
