/*
 * Stress-tests the logger's static entry points by writing from six threads while the main thread
 * changes the appender list. The workers tag their records with thread and index, and after the
 * join the captured texts are parsed back to check the total and the order within a thread. Order
 * between threads is left open.
 */
#include "lite/log/Log.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/LogCapture.h"
#include "lite/log/EmptyLogger.h"

namespace Tech::Vesk::Logger {
namespace {

using Testing::LogCapture;

constexpr int kThreads = 6;
constexpr int kRecords = 300;

// Several threads log at once while the main thread keeps appending
// appenders: no record is lost and every thread's records keep their order.
TEST(LogThreads, ConcurrentRecordsAllArriveInOrderPerThread) {
    LogCapture capture;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &running] {
            for (int i = 0; i < kRecords; ++i) {
                if (i % 3 == 0) Log::Info(fmt::format("t{}-{}", t, i));
                else if (i % 3 == 1) Log::Warn(fmt::format("t{}-{}", t, i));
                else Log::Error(fmt::format("t{}-{}", t, i), nullptr);
            }
            --running;
        });
    }
    int added = 0;
    // The cap of 200 bounds the list when the workers run long; `added` then feeds the final size
    // check.
    while (running.load() > 0 && added < 200) {
        Log::AddAppender(std::make_shared<EmptyLogger>());
        ++added;
    }
    for (auto& th : threads) th.join();

    auto messages = capture.messages();
    ASSERT_EQ(messages.size(), static_cast<size_t>(kThreads * kRecords));
    std::vector<int> next(kThreads, 0);
    for (const auto& m : messages) {
        // "t2-17" splits into thread 2 and index 17.
        int t = std::stoi(m.substr(1, m.find('-') - 1));
        int i = std::stoi(m.substr(m.find('-') + 1));
        ASSERT_EQ(i, next[t]) << m;
        ++next[t];
    }
    EXPECT_EQ(Log::Appenders().size(), static_cast<size_t>(1 + added));
}

} // namespace
} // namespace Tech::Vesk::Logger
