/*
 * Runs a file step up to three times, pausing between attempts. try3 hands each of its first two
 * failures to retryAfter, which logs them when debug logging is on and waits through a pause
 * function that SetRetryPause can swap.
 */
#include "lite/data/utils/IORetry.h"

#include <atomic>
#include <thread>

#include "lite/core/Exception.h"
#include "lite/core/FacadeContext.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Utils::detail {

namespace {

// File steps retry on any thread (the save worker among them).
struct RetryState {
    static constexpr FacadeInfo Facade{"IOUtils", FacadeLayer::Lite, FacadeThreads::Any};
    std::atomic<RetryPause> currentPause{&SleepPause};
};

std::atomic<RetryPause>& currentPause() { return FacadeContext<RetryState>::Get().currentPause; }

// Must be called from a catch handler, where std::current_exception has something to report.
void retryAfter(int attempt, std::chrono::milliseconds pause) {
    if (Logger::Log::DebugEnabled())
        Logger::Log::Debug("Try IO task error " + std::to_string(attempt) + " : " +
                           ExceptionMessage(std::current_exception()));
    currentPause().load()(pause);
}

} // namespace

void SleepPause(std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }

RetryPause SetRetryPause(RetryPause pause) { return currentPause().exchange(pause ? pause : &SleepPause); }

// The pauses are 100 ms and 1000 ms. The task must bear being run again after a partial failure.
void try3(const std::function<void()>& task) {
    if (!task) return;
    try {
        task();
        return;
    } catch (...) {
        retryAfter(1, std::chrono::milliseconds(100));
    }
    try {
        task();
        return;
    } catch (...) {
        retryAfter(2, std::chrono::milliseconds(1000));
    }
    // Unguarded, so the third failure reaches the caller.
    task();
}

} // namespace Tech::Vesk::Utils::detail
