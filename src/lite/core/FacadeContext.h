#pragma once
// FacadeContext: where a static facade keeps its process-wide state.
//
// A facade puts everything it remembers into one state struct, which names
// the facade, its library and the threads it serves, and reaches it through
// FacadeContext<State>::Get():
//
//   struct FrameBusState {
//       static constexpr FacadeInfo Facade{"FrameBus", FacadeLayer::Client, FacadeThreads::Main};
//       std::vector<Request> requests;
//   };
//   FrameBusState& s = FacadeContext<FrameBusState>::Get();
//
// - The state is made at first use, from any thread, and is never destroyed
//   at exit: destructors of other statics may still call the facade.
// - FacadeContexts::ResetAll gives every facade that has made its state a
//   fresh one (test programs call it after each test, through
//   Testing::ResetFacades). The newest library goes first, so the facades of
//   lower libraries still work while the state above them is torn down; the
//   old state is destroyed after the fresh one is in place, so destructors
//   that call their own facade find it working. A state whose facade runs
//   work on other threads stops that work in a member `void BeforeReset()`.
// - A facade that serves the main thread only (FacadeThreads::Main) checks
//   its caller on every Get (MainThread::Check): in debug builds and in
//   develop mode, once the engine driver has named the main thread.
//
// Registries that the program fills while it starts (run-time types, plugin
// factories) are the program's own, not run state: they keep no context and
// are never reset.

#include <atomic>
#include <string_view>

#include "lite/core/MainThread.h"

namespace Tech::Vesk {

/// The library a facade belongs to, lowest first; resets run from the top down.
enum class FacadeLayer { Lite, Client, Main };

/// Which threads may call a facade.
enum class FacadeThreads {
    Any,  ///< any thread (the facade locks or uses atomics)
    Main  ///< the main thread only
};

/// What a state struct declares about its facade.
struct FacadeInfo {
    std::string_view name;  ///< the facade's class name, shown in the main-thread check's failure
    FacadeLayer layer;
    FacadeThreads threads;
};

/// The reset registry of all facade contexts.
class FacadeContexts {
public:
    FacadeContexts() = delete;

    /// Gives every facade a fresh state: newest library first, and within a
    /// library the context made last first. For test programs, between tests:
    /// no other thread may use a facade while it runs.
    static void ResetAll();
    /// Number of contexts made so far.
    static int Count();

private:
    template <class State>
    friend class FacadeContext;
    static void add(FacadeLayer layer, void (*reset)());
};

/// The one state of the facade that `State` describes.
template <class State>
class FacadeContext {
public:
    FacadeContext() = delete;

    /// The facade's current state, made at first use.
    static State& Get() {
        State* state = current_.load(std::memory_order_acquire);
        if (!state) [[unlikely]]
            state = &make();
        if constexpr (State::Facade.threads == FacadeThreads::Main) MainThread::Check(State::Facade.name);
        return *state;
    }

    /// Replaces the state by a fresh one, then destroys the old one.
    static void Reset() {
        State* old = current_.load(std::memory_order_acquire);
        if (!old) return;
        if constexpr (requires(State& s) { s.BeforeReset(); }) old->BeforeReset();
        current_.store(new State(), std::memory_order_release);
        delete old;
    }

private:
    static State& make() {
        // Thread-safe once: the first caller makes the state and registers its reset.
        static State* const first = [] {
            auto* state = new State();
            current_.store(state, std::memory_order_release);
            FacadeContexts::add(State::Facade.layer, &FacadeContext::Reset);
            return state;
        }();
        (void)first;
        return *current_.load(std::memory_order_acquire);
    }

    static inline std::atomic<State*> current_{nullptr};
};

} // namespace Tech::Vesk
