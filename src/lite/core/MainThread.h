#pragma once
// MainThread: the main thread as the engine-free facades see it. The engine
// records which thread is the main one (when its player starts); the engine
// driver hands that test to this class when it starts (Install), together
// with the text that names the fix. Until then, and after a reset, every
// thread counts as the main thread and nothing is checked.
//
// Facades whose operations belong to the main thread call Check (their
// FacadeContext does it for them): in debug builds always, in release builds
// only in develop mode, a call from another thread throws std::logic_error.

#include <string_view>

namespace Tech::Vesk {

class MainThread {
public:
    MainThread() = delete;

    /// Tells whether the calling thread is the main thread.
    using Probe = bool (*)();

    /// Names the main thread through `isMainThread`. `fix` (a text that lives
    /// as long as the program) ends the failure text of Check and says how to
    /// reach the main thread; `develop` turns the checks on in release builds.
    static void Install(Probe isMainThread, const char* fix, bool develop);
    /// Turns the checks on or off in release builds (debug builds always check).
    static void SetDevelop(bool develop);
    /// True on the main thread, and on every thread while none is named.
    static bool IsCurrent();
    /// Whether Check looks at the calling thread.
    static bool Checking();
    /// Throws std::logic_error when checks are on and the calling thread is
    /// not the main thread: "<facade> is used on the main thread only, but was
    /// called on another thread: <fix>".
    static void Check(std::string_view facade);
};

} // namespace Tech::Vesk
