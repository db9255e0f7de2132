#pragma once
// VeskEngine: the framework's main loop over the engine.
//
// The engine calls the driver component VeskEngineCom (on the persistent
// scene object "[VeskEngine]") every frame, every fixed step and on pause,
// focus, quit and destruction; the component forwards each call here. Each
// frame then runs, in this order: the callbacks queued with NextFrameInvoke,
// BEAT_BY_PRE_FRAME, BEAT_BY_FRAME (first the frame scheduler, then the
// command bus, then game subscribers) and BEAT_BY_POST_FRAME.
//
// Main thread only; other threads come back through MainThreadCallback.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "client/core/AsyncOperationWrapper.h"
#include "lite/core/CallbackList.h"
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

    // The beats. The driver does not guard their subscribers: the framework's
    // own subscribers guard their items themselves.
    static inline CallbackList<void()> BEAT_BY_FIXED_FRAME;  ///< every fixed physics step
    static inline CallbackList<void()> BEAT_BY_PRE_FRAME;    ///< every frame, first beat
    static inline CallbackList<void()> BEAT_BY_FRAME;        ///< every frame, second beat
    static inline CallbackList<void()> BEAT_BY_POST_FRAME;   ///< every frame, third beat
    static inline CallbackList<void(bool)> ON_ACTIVE;        ///< active (true) or inactive (false)
    static inline CallbackList<void()> ON_EXITGAME;          ///< once, when the game exits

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
    static uint32_t FrameCount() { return frameCount_; }
    static bool IsExitGame() { return isExitGame_; }
    static bool IsActive() { return isActive_; }
    /// The engine object created by Start, or null.
    static const std::shared_ptr<Engine::GameObject>& VeskObj() { return veskObj_; }

    static bool Develop() { return develop_; }
    static void SetDevelop(bool develop) { develop_ = develop; }
    static int32_t MainThreadID() { return mainThreadId_; }
    static void SetMainThreadID(int32_t id) { mainThreadId_ = id; }
    /// Id of the calling thread, in the form MainThreadID holds.
    static int32_t CurrentThreadID();

    // The platform the build targets: exactly one is true.
    static bool IsAndroid();
    static bool IsIOS();
    static bool IsWin();
    static bool IsMac();
    static constexpr bool InEditor() { return false; }
    static constexpr bool IsPlaying() { return true; }

private:
    friend class VeskEngineCom;

    static void onFrame();
    static void onFixedFrame();
    static void onActiveChange(bool active);
    static void onExitGame();
    static bool requireInstance();

    static inline std::vector<Delegate<void()>> NextFrameEvent;
    static inline std::shared_ptr<Engine::GameObject> veskObj_;
    static inline uint32_t frameCount_ = 0;
    static inline bool isExitGame_ = false;
    static inline bool isActive_ = true;
    static inline bool develop_ = false;
    static inline int32_t mainThreadId_ = 0;
};

} // namespace Tech::Vesk::Client
