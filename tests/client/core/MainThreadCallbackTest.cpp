/*
 * Checks the queue that carries callbacks from any thread to the main thread. Add only stores the
 * callback; a pump registered once with the frame scheduler runs the stored ones during a frame,
 * in the order posted. Callbacks therefore need a started VeskEngine and a stepped frame before
 * they take effect.
 */
#include "client/core/MainThreadCallback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/EngineFixture.h"
#include "common/VeskEngineFixture.h"
#include "client/core/FrameBus.h"
#include "client/core/VeskEngine.h"

namespace Tech::Vesk::Client {
namespace {

using Void = Delegate<void()>;

class MainThreadCallbackTest : public Testing::VeskEngineFixture {};

TEST_F(MainThreadCallbackTest, CallbacksPostedFromAWorkerRunNextFrameInOrder) {
    std::vector<int> order;
    std::vector<int32_t> threads;
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i)
            MainThreadCallback::Add(Void([&, i] {
                // Both vectors are touched on the main thread only, so they need no lock.
                order.push_back(i);
                threads.push_back(VeskEngine::CurrentThreadID());
            }));
    });
    worker.join();
    EXPECT_TRUE(order.empty());
    StepFrames(1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int32_t id : threads) EXPECT_EQ(id, VeskEngine::MainThreadID());
}

TEST_F(MainThreadCallbackTest, AFailingCallbackIsLoggedAndTheNextRunsInTheSameDrain) {
    int after = 0;
    MainThreadCallback::Add(Void([] { throw std::runtime_error("posted failure"); }));
    // An empty delegate between the two must not stop the drain either.
    MainThreadCallback::Add(Void());
    MainThreadCallback::Add(Void([&] { ++after; }));
    StepFrames(1);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error, "[ERROR] Main thread callback error : posted failure"));
}

TEST_F(MainThreadCallbackTest, ACallbackPostedByACallbackRunsInTheSameDrain) {
    std::vector<uint32_t> frames;
    MainThreadCallback::Add(Void([&] {
        frames.push_back(VeskEngine::FrameCount());
        MainThreadCallback::Add(Void([&] { frames.push_back(VeskEngine::FrameCount()); }));
    }));
    StepFrames(1);
    // Both entries are frame 1: the inner callback did not wait for a second step.
    EXPECT_EQ(frames, (std::vector<uint32_t>{1, 1}));
}

TEST_F(MainThreadCallbackTest, ThePumpIsOneStrongSchedulerItem) {
    StepFrames(1);
    EXPECT_EQ(FrameBus::CountByType()["Tech.Vesk.Client.OnFrameProxy"], 1);
    StepFrames(5);
    EXPECT_EQ(FrameBus::CountByType()["Tech.Vesk.Client.OnFrameProxy"], 1) << "nothing stops the pump";
    EXPECT_EQ(MainThreadCallback::OnBeat(), 0.0f);
}

TEST_F(MainThreadCallbackTest, ManyThreadsPostingAtOnceLoseNothing) {
    // Atomic because the workers write it while the main thread reads it. The plain counter below
    // is changed only by callbacks, which run on the main thread.
    std::atomic<int> posted{0};
    int ran = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                MainThreadCallback::Add(Void([&] { ++ran; }));
                // Counted after the Add, so once 1000 is seen every callback is already in the
                // queue.
                ++posted;
            }
        });
    // The main thread drains while the workers post.
    while (posted < 1000) StepFrames(1);
    for (auto& w : workers) w.join();
    // Takes whatever was posted after the last drain of the loop.
    StepFrames(1);
    EXPECT_EQ(ran, 1000);
}

class MainThreadCallbackBeforeInitTest : public Testing::EngineFixture {};

TEST_F(MainThreadCallbackBeforeInitTest, CallbacksPostedBeforeInitRunFromTheFirstFrameAfterIt) {
    int calls = 0;
    MainThreadCallback::Add(Void([&] { ++calls; }));
    // Frames pass, but without the driver nothing drains the queue; the callback stays stored
    // until Start.
    StepFrames(2);
    EXPECT_EQ(calls, 0);
    VeskEngine::Start(false);
    StepFrames(1);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace Tech::Vesk::Client
