/*
 * Keeps the main-thread probe, the fix text and the develop flag as atomics in one FacadeContext
 * state, which Install and SetDevelop write and the queries read. While no probe is stored,
 * IsCurrent answers true and Check returns at once. With one stored, Check runs it only in a debug
 * build or in develop mode.
 */
#include "lite/core/MainThread.h"

#include <atomic>
#include <stdexcept>
#include <string>

#include "lite/core/FacadeContext.h"

namespace Tech::Vesk {

namespace {

#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

// Read from any thread: every field is atomic.
struct MainThreadState {
    // Must stay Any: with Main, FacadeContext::Get would call Check, which calls Get again,
    // without end.
    static constexpr FacadeInfo Facade{"MainThread", FacadeLayer::Lite, FacadeThreads::Any};
    std::atomic<MainThread::Probe> probe{nullptr};
    std::atomic<const char*> fix{""};
    std::atomic<bool> develop{false};
};

MainThreadState& state() { return FacadeContext<MainThreadState>::Get(); }

} // namespace

void MainThread::Install(Probe isMainThread, const char* fix, bool develop) {
    MainThreadState& s = state();
    s.fix.store(fix ? fix : "", std::memory_order_relaxed);
    s.develop.store(develop, std::memory_order_relaxed);
    // Stored last, with release: a thread whose acquire load sees this probe also sees the fix and
    // develop values stored above.
    s.probe.store(isMainThread, std::memory_order_release);
}

void MainThread::SetDevelop(bool develop) { state().develop.store(develop, std::memory_order_relaxed); }

bool MainThread::IsCurrent() {
    Probe probe = state().probe.load(std::memory_order_acquire);
    return !probe || probe();
}

bool MainThread::Checking() {
    MainThreadState& s = state();
    return s.probe.load(std::memory_order_acquire) && (kDebugBuild || s.develop.load(std::memory_order_relaxed));
}

void MainThread::Check(std::string_view facade) {
    MainThreadState& s = state();
    Probe probe = s.probe.load(std::memory_order_acquire);
    if (!probe || !(kDebugBuild || s.develop.load(std::memory_order_relaxed)) || probe()) return;
    throw std::logic_error(std::string(facade) + " is used on the main thread only, but was called on another thread: " +
                           s.fix.load(std::memory_order_relaxed));
}

} // namespace Tech::Vesk
