#pragma once
// The engine instance and its loop. One player runs at a time, on the
// thread that started it (the main thread).
//
// One frame, in this order:
//   0. input: the frame's touches, mouse and keys (engine/Input.h), then
//      the layout of the UI canvases (engine/Canvas.h);
//   1. fixed steps: as many FixedUpdate rounds as the accumulated scaled
//      time allows, each round over every active and enabled component;
//   2. Start for components that are active and enabled and not started;
//   3. Update on every started, active and enabled component;
//   4. the network loop (web transfers, socket completions; engine/Network.h),
//      then Update() of the asynchronous operations in flight, so a routine
//      waiting on one that completes here resumes in this frame;
//   5. routines;
//   6. the audio mix of the frame's unscaled time (engine/AudioMixer.h);
//   7. deferred destruction (Destroy during the frame), then a scene load
//      requested during the frame, then a quit requested during the frame.
// Components added during a phase join from the next frame. Hooks that
// throw are reported to the engine log at error severity; the loop goes on.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/Application.h"
#include "engine/Time.h"

namespace Engine {

/// Where the player's time comes from.
enum class ClockMode {
    Manual,  ///< time advances only by the deltas given to Step
    Real     ///< RunFrame measures the real time since the previous frame
};

/// Settings of one player.
struct PlayerConfig {
    Platform platform = Platform::Android;
    int screenWidth = 1080;                ///< pixels
    int screenHeight = 1920;               ///< pixels
    float dpi = 440.0f;                    ///< dots per inch
    int refreshRate = 60;                  ///< screen refreshes per second
    std::filesystem::path packagePath;     ///< read-only package folder; empty: "<cwd>/package"
    std::filesystem::path dataPath;        ///< writable data folder, created at Start; empty: "<cwd>/data"
    ClockMode clock = ClockMode::Manual;
    float fixedDeltaTime = 0.02f;          ///< seconds per fixed step, > 0
    float maximumDeltaTime = 0.3333f;      ///< cap of one frame's time advance, seconds
    bool echoLogToConsole = true;          ///< engine log echoed to stdout
    UrlOpening urlOpening = UrlOpening::System;  ///< what Application::OpenURL does
};

/// The process-wide engine instance.
class Player {
public:
    /// Starts the player; throws std::logic_error while another one runs
    /// and std::invalid_argument for a non-positive fixed or maximum delta.
    static Player& Start(PlayerConfig config = {});
    /// The running player, or null.
    static Player* current();
    /// Quits the running player (if it has not quit yet), destroys whatever
    /// is left, aborts the web requests, closes the sockets, unloads every
    /// asset bundle with its objects, stops the audio mix, forgets the input,
    /// saves the player preferences, forgets the Java classes and the plugin
    /// stand-ins' records, restores the built-in layer names and ends it.
    /// Does nothing when no player runs; throws std::logic_error when called
    /// during a frame.
    static void Shutdown();
    /// The thread that started the (last) player: the main thread. Set by
    /// Start; any thread may read it. A default id before the first Start.
    static std::thread::id mainThreadId();

    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const PlayerConfig& config() const noexcept { return config_; }

    /// Runs one frame that advances time by `deltaSeconds` (finite, >= 0,
    /// else std::invalid_argument): scaled time by timeScale, real time as
    /// given under the manual clock. Throws std::logic_error during a frame.
    void Step(float deltaSeconds);
    /// Runs one frame: under the real clock by the real time elapsed since
    /// the previous frame (or since Start), under the manual clock by one
    /// frame interval (see frameInterval).
    void RunFrame();
    /// Runs up to `frames` frames; under the real clock each frame is paced
    /// to frameInterval. Stops early once the player has quit.
    void Run(int frames);
    /// Runs frames until the player has quit (see RequestQuit).
    void RunUntilQuit();
    /// Asks the player to quit at the end of the current (or next) frame.
    /// Safe from any thread.
    void RequestQuit() noexcept;
    bool quitRequested() const noexcept;
    /// True once Quit has run.
    bool hasQuit() const noexcept { return quit_; }

    /// Delivers OnApplicationPause(paused) to every live component that has
    /// had Awake.
    void Pause(bool paused);
    /// Delivers OnApplicationFocus(focused) the same way.
    void Focus(bool focused);
    /// Once: OnApplicationQuit to every live component that has had Awake,
    /// then destroys every object and writes the player preferences. During a frame it is postponed to the end
    /// of that frame.
    void Quit();

    /// True while a frame runs.
    bool inFrame() const noexcept;
    /// Seconds per frame for pacing: vSyncCount / refreshRate when vertical
    /// sync is on, else 1 / targetFrameRate, else 1 / refreshRate.
    double frameInterval() const;

private:
    explicit Player(PlayerConfig config);
    ~Player();
    void runFrame(float deltaSeconds);
    void pacedFrame();

    PlayerConfig config_;
    std::chrono::steady_clock::time_point startedAt_;
    std::chrono::steady_clock::time_point lastFrameAt_;
    double fixedAccumulator_ = 0.0;
    std::atomic<bool> quitRequested_{false};
    bool quit_ = false;
};

} // namespace Engine
