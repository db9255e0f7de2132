#pragma once
// VeskEngine: the framework's main loop over the engine.
//
// The engine calls the driver component VeskEngineCom (on the persistent
// scene object "[VeskEngine]") every frame, every fixed step and on pause,
// focus, quit and destruction; the component forwards each call here. Each
// frame then runs, in this order: the callbacks queued with NextFrameInvoke,
// BEAT_BY_PRE_FRAME, the frame scheduler's pass, the command bus's pass,
// BEAT_BY_FRAME and BEAT_BY_POST_FRAME.
//
// Game code subscribes to the beats through their sinks; only the driver
// fires them. Main thread only (checked in debug builds and in develop mode);
// other threads come back through MainThreadCallback.

#include <cstdint>
#include <memory>
#include <string_view>

#include "client/core/AsyncOperationWrapper.h"
#include "lite/core/CallbackList.h"
#include "lite/core/CallbackSink.h"
#include "lite/core/Delegate.h"

namespace Engine {
class GameObject;
class RoutineHandle;
struct IRoutine;
} // namespace Engine

namespace Tech::Vesk::Client {

class VeskEngineCom;

class VeskEngine {
public:
    VeskEngine() = delete;

    static constexpr std::string_view ENGINE_OBJ_NAME = "[VeskEngine]";

    // The beats, for game code to add and remove callbacks. The driver fires
    // them and does not guard their subscribers: a failure ends that frame's
    // pass. Subscriptions last until they are removed.
    static const CallbackSink<void()> BEAT_BY_FIXED_FRAME;  ///< every fixed physics step
    static const CallbackSink<void()> BEAT_BY_PRE_FRAME;    ///< every frame, first beat
    static const CallbackSink<void()> BEAT_BY_FRAME;        ///< every frame, after the scheduler and the command bus
    static const CallbackSink<void()> BEAT_BY_POST_FRAME;   ///< every frame, last beat
    static const CallbackSink<void(bool)> ON_ACTIVE;        ///< active (true) or inactive (false)
    static const CallbackSink<void()> ON_EXITGAME;          ///< once, when the game exits

    /// Creates "[VeskEngine]" with its driver and starts the framework; refused
    /// with an error while a driver component exists.
    static void Start(bool isDevelop);
    /// Deactivates "[VeskEngine]" so the engine stops calling the driver.
    static void Stop();
    /// Runs `callback` at the start of the next frame (guarded).
    static void NextFrameInvoke(Delegate<void()> callback);
    /// Runs `callback` once after `time` seconds of scaled game time, at the
    /// earliest in the next frame; unguarded.
    static void DelayInvoke(float time, Delegate<void()> callback);
    /// Starts an engine-driven routine on the driver; null before Start.
    static std::shared_ptr<Engine::RoutineHandle> StartRoutine(std::shared_ptr<Engine::IRoutine> routine);
    /// Stops a routine started with StartRoutine.
    static void StopRoutine(const std::shared_ptr<Engine::RoutineHandle>& handle);
    /// Polls `ao` as a routine on the driver: `progress` hears its progress once
    /// at the start and 1.0 at the end, then `completed` runs. Null before Start.
    template <class Op>
    static std::shared_ptr<Engine::RoutineHandle> StartAsyncOperation(
        std::shared_ptr<Op> ao, Delegate<void(const std::shared_ptr<Op>&)> completed = {},
        Delegate<void(float)> progress = {}) {
        if (!requireInstance()) return nullptr;
        return StartRoutine(
            std::make_shared<AsyncOperationWrapper<Op>>(std::move(ao), std::move(completed), std::move(progress)));
    }

    /// Frames begun so far; the first frame's work sees 1.
    static uint32_t FrameCount();
    static bool IsExitGame();
    static bool IsActive();
    /// The engine object created by Start, or null.
    static std::shared_ptr<Engine::GameObject> VeskObj();

    /// Development mode: given to Start; also turns on the main-thread
    /// checks of the facades in release builds.
    static bool Develop();
    static void SetDevelop(bool develop);
    /// Id of the main thread as the driver recorded it at start-up (0 before);
    /// any thread may read it.
    static int32_t MainThreadID();
    /// Id of the calling thread, in the form MainThreadID holds.
    static int32_t CurrentThreadID();
    /// True on the engine's main thread (the thread that started its player),
    /// and on every thread while no player has started. Any thread may ask.
    static bool IsMainThread();

    // The platform the build targets: exactly one is true.
    static bool IsAndroid();
    static bool IsIOS();
    static bool IsWin();
    static bool IsMac();
    static constexpr bool InEditor() { return false; }
    static constexpr bool IsPlaying() { return true; }

private:
    friend class VeskEngineCom;

    // The driver's side: the component's hooks land here.
    static void onFrame();
    static void onFixedFrame();
    static void onActiveChange(bool active);
    static void onExitGame();
    static void onDriverStarted(const std::shared_ptr<VeskEngineCom>& driver);
    static std::shared_ptr<VeskEngineCom> driver();
    static bool requireInstance();

    template <auto List>
    static auto& beat();

    // Everything the facade remembers (the beats, NextFrameEvent, the engine
    // object, the counters and flags, the driver) lives in its context.
};

} // namespace Tech::Vesk::Client
