#pragma once
// The retry policy of IOUtils' mutating steps: at most three attempts, with
// a pause of 100 ms after the first failure and 1000 ms after the second.
// The pause is replaceable so that tests can record it instead of waiting.

#include <chrono>
#include <functional>

namespace Tech::Vesk::Utils::detail {

/// Waits on the calling thread between two attempts.
using RetryPause = void (*)(std::chrono::milliseconds);

/// Sleeps for `ms` on the calling thread (the default pause).
void SleepPause(std::chrono::milliseconds ms);

/// Replaces the pause (null restores SleepPause); returns the previous one.
RetryPause SetRetryPause(RetryPause pause);

/// Runs `task`; on failure logs "Try IO task error 1 : " + message (Debug),
/// pauses 100 ms and runs it again; on a second failure logs "Try IO task
/// error 2 : " + message, pauses 1000 ms and runs it a third time, whose
/// failure reaches the caller. An empty task does nothing.
void try3(const std::function<void()>& task);

} // namespace Tech::Vesk::Utils::detail
