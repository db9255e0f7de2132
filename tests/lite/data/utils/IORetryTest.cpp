/*
 * Tests detail::try3, which runs a task up to three times and pauses between the attempts. The
 * fixture swaps the pause for a function that records the milliseconds, so nothing sleeps and the
 * waits can be compared as numbers.
 */
#include "lite/data/utils/IORetry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Utils {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;

// Kept outside the fixture because the pause function captures nothing. SetUp empties it, so the
// waits of one test do not show up in the next.
std::vector<long> pauses;

class IORetry : public ::testing::Test {
protected:
    void SetUp() override {
        pauses.clear();
        detail::SetRetryPause([](std::chrono::milliseconds ms) { pauses.push_back(ms.count()); });
    }
};

// A task that fails `failures` times, each with its attempt number, then succeeds.
struct FlakyTask {
    int failures;
    int calls = 0;
    void operator()() {
        ++calls;
        if (calls <= failures) throw std::runtime_error("disk busy " + std::to_string(calls));
    }
};

struct RetryCase {
    int failures;
    int calls;
    std::vector<long> pauses;
    std::vector<std::string> debugLines;
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.failures << " failures"; }

class IORetryPolicy : public IORetry, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(IORetryPolicy, RetriesWithGrowingPauses) {
    const RetryCase& c = GetParam();
    LogCapture log;
    FlakyTask task{c.failures};
    // std::ref lets try3 work on this very object; with a copy, task.calls would stay at 0 here.
    detail::try3(std::ref(task));
    EXPECT_EQ(task.calls, c.calls);
    EXPECT_EQ(pauses, c.pauses);
    EXPECT_EQ(log.messages(VeskLogType::Debug), c.debugLines);
    EXPECT_EQ(log.Count(), static_cast<int>(c.debugLines.size()));
}

// Two failures, for example, mean a wait of 100 ms, a second one of 1000 ms and then a third call
// that succeeds.
INSTANTIATE_TEST_SUITE_P(
    Attempts, IORetryPolicy,
    ::testing::Values(RetryCase{0, 1, {}, {}}, RetryCase{1, 2, {100}, {"Try IO task error 1 : disk busy 1"}},
                      RetryCase{2, 3, {100, 1000}, {"Try IO task error 1 : disk busy 1", "Try IO task error 2 : disk busy 2"}}));

// After the third failure there is no further wait, and the caller gets the exception of the last
// attempt, not of the first.
TEST_F(IORetry, TheThirdFailureReachesTheCaller) {
    LogCapture log;
    FlakyTask task{3};
    try {
        detail::try3(std::ref(task));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "disk busy 3");
    }
    EXPECT_EQ(task.calls, 3);
    EXPECT_EQ(pauses, (std::vector<long>{100, 1000}));
    EXPECT_EQ(log.Count(VeskLogType::Error), 0);
}

// Switching debug off silences the lines but leaves the retries as they are.
TEST_F(IORetry, RetryLinesAreOnlyWrittenWhileDebugIsEnabled) {
    LogCapture log;
    Logger::Log::SetDebugEnabled(false);
    FlakyTask task{2};
    detail::try3(std::ref(task));
    EXPECT_EQ(task.calls, 3);
    EXPECT_EQ(log.Count(), 0);
}

// nullptr makes an empty callable, which counts as done: no exception, no retry.
TEST_F(IORetry, AnEmptyTaskDoesNothing) {
    EXPECT_NO_THROW(detail::try3(nullptr));
    EXPECT_TRUE(pauses.empty());
}

} // namespace
} // namespace Tech::Vesk::Utils
