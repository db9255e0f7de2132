#pragma once
// MainThreadCallback: the one way back to the main thread. Any thread posts
// callbacks; the main thread runs them, oldest first, every frame through a
// scheduler item.

#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client {

class MainThreadCallback {
public:
    MainThreadCallback() = delete;

    /// Registers the pump with the frame scheduler (held strongly). Called once
    /// by VeskEngine::Start.
    static void Init();
    /// Thread-safe: queues `callback` to run on the main thread.
    static void Add(Delegate<void()> callback);
    /// Runs every queued callback, including those posted while it drains;
    /// each is guarded. Always returns 0 (call again next frame).
    static float OnBeat();

    // The queue (`_tasks`), its lock and the pump (`_onFrameProxy`) live in
    // the facade's context.
};

} // namespace Tech::Vesk::Client
