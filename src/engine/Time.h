#pragma once
// Frame time as the running player reports it; all zero before the first
// frame and after Player::Shutdown.

namespace Engine {

/// Static facade over the player's clocks.
class Time {
public:
    /// Scaled seconds of this frame (the fixed step inside FixedUpdate).
    static float deltaTime();
    /// Unscaled seconds of this frame.
    static float unscaledDeltaTime();
    /// Multiplier of game time (default 1); negative values throw
    /// std::invalid_argument.
    static float timeScale();
    static void setTimeScale(float scale);
    /// Scaled seconds since the player started, up to this frame.
    static double time();
    /// Unscaled real seconds since the player started. Under the manual
    /// clock it advances only with Player::Step.
    static double realtimeSinceStartup();
    /// Frames begun so far; the first frame sees 1.
    static unsigned frameCount();
    /// Seconds per fixed step (PlayerConfig::fixedDeltaTime, default 0.02).
    static float fixedDeltaTime();
    /// Upper bound of one frame's time advance before scaling (default 0.3333).
    static float maximumDeltaTime();
    /// True while FixedUpdate hooks run.
    static bool inFixedTimeStep();
};

} // namespace Engine
