#pragma once
// The per-frame runners of routines and asynchronous operations. Not part
// of the public interface.

#include <memory>

namespace Engine {
class AsyncOperation;
class Component;
struct IRoutine;
class RoutineHandle;
} // namespace Engine

namespace Engine::detail {

/// Starts, advances and stops routines.
struct RoutineRunner {
    static std::shared_ptr<RoutineHandle> start(Component& host, std::shared_ptr<IRoutine> routine);
    static void stop(RoutineHandle& handle);
    static void stopAll(const Component& host);
    /// One pass over the running routines (player step 5).
    static void advance();
    static void clear();

private:
    static void step(RoutineHandle& handle);
};

/// Ticks the asynchronous operations in flight.
struct AsyncOperationRunner {
    static void track(std::shared_ptr<AsyncOperation> operation);
    /// One pass (player step 4).
    static void update();
    static void clear();
};

/// Time values the player writes and Time reads.
struct Clock {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    double time = 0.0;
    double realtime = 0.0;
    unsigned frameCount = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.3333f;
    bool inFixedStep = false;
};

Clock& clock();

} // namespace Engine::detail
