/*
 * Owns the life of the running engine: Start validates the settings and creates the single Player,
 * Step and the Run methods advance frames, and Shutdown tears everything down so that another
 * player can start. The clock, the application state and the object world live in shared state
 * outside the Player, which is why the constructor and Shutdown reset them. Every frame goes
 * through Step into runFrame, which fixes the order of the phases. Quitting during a frame is only
 * recorded, and Step carries it out once the frame has ended.
 */
#include "engine/Player.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/AudioMixer.h"
#include "engine/Canvas.h"
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/CrashReportPlugin.h"
#include "engine/Java.h"
#include "engine/PlayerPrefs.h"
#include "engine/PushPlugin.h"
#include "engine/Layers.h"
#include "engine/Debug.h"
#include "engine/internal/AppState.h"
#include "engine/internal/InputFrame.h"
#include "engine/internal/Lifecycle.h"
#include "engine/internal/PlayerPrefsFile.h"
#include "engine/internal/RenderTargets.h"
#include "engine/internal/NetworkRunner.h"
#include "engine/internal/Runners.h"
#include "engine/internal/World.h"

namespace Engine {
namespace {

// Null while no player runs. It is set after construction succeeds, so a constructor that throws
// leaves no player registered, and Player::current() is null while the constructor runs.
std::atomic<Player*> running{nullptr};
// Read from any thread (the framework asks whether it runs on the main thread).
std::atomic<std::thread::id> mainThread{};

// Components as they stand when a phase begins: components added during
// the phase join from the next frame.
std::vector<std::shared_ptr<Component>> snapshot() { return detail::world().components; }

void requirePositive(float value, const char* what) {
    // Written as a negated comparison so that NaN is rejected too.
    if (!(value > 0.0f) || !std::isfinite(value))
        throw std::invalid_argument(std::string("PlayerConfig::") + what + " must be a finite number of seconds > 0");
}

} // namespace

Player& Player::Start(PlayerConfig config) {
    if (running.load()) throw std::logic_error("Player::Start: a player is already running");
    requirePositive(config.fixedDeltaTime, "fixedDeltaTime");
    requirePositive(config.maximumDeltaTime, "maximumDeltaTime");
    if (config.packagePath.empty()) config.packagePath = std::filesystem::current_path() / "package";
    if (config.dataPath.empty()) config.dataPath = std::filesystem::current_path() / "data";
    // Stored before the constructor runs, so code called from there already sees this thread as
    // the main one.
    mainThread.store(std::this_thread::get_id());
    auto* player = new Player(std::move(config));
    running.store(player);
    return *player;
}

Player* Player::current() { return running.load(); }

std::thread::id Player::mainThreadId() { return mainThread.load(); }

void Player::Shutdown() {
    Player* player = running.load();
    if (!player) return;
    if (player->inFrame()) throw std::logic_error("Player::Shutdown called during a frame");
    // Outside a frame this quits at once, and it does nothing if the player has already quit. The
    // quit hooks and the destruction of objects come first, while the services reset below still
    // hold their state.
    player->Quit();
    detail::destroyAll();  // whatever was created after the quit
    detail::ClosePlayerPrefs();
    detail::ResetRenderTargets();
    detail::NetworkRunner::shutdown();
    AssetBundle::UnloadAllAssetBundles(true);
    AudioMixer::Reset();
    InputDevice::Reset();
    JavaRegistry::Clear();
    PushPlugin::Reset();
    CrashReportPlugin::Reset();
    LayerMask::ResetNames();
    SortingLayer::ResetLayers();
    detail::RoutineRunner::clear();
    detail::AsyncOperationRunner::clear();
    auto& world = detail::world();
    world.pendingDestroy.clear();
    world.pendingScene.reset();
    // Takes the default name from a fresh WorldState, so the default is defined in one place.
    world.sceneName = detail::WorldState{}.sceneName;
    detail::clock() = detail::Clock{};
    detail::appState() = detail::AppState{};
    running.store(nullptr);
    delete player;
}

Player::Player(PlayerConfig config) : config_(std::move(config)) {
    Debug::setConsoleEcho(config_.echoLogToConsole);

    auto& app = detail::appState();
    app = detail::AppState{};
    app.platform = config_.platform;
    app.packagePath = config_.packagePath;
    app.dataPath = config_.dataPath;
    app.screenWidth = config_.screenWidth;
    app.screenHeight = config_.screenHeight;
    app.dpi = config_.dpi;
    app.refreshRate = config_.refreshRate;
    app.urlOpening = config_.urlOpening;

    auto& clock = detail::clock();
    clock = detail::Clock{};
    clock.fixedDeltaTime = config_.fixedDeltaTime;
    clock.maximumDeltaTime = config_.maximumDeltaTime;

    std::error_code error;
    // The overload with an error code does not throw: a failure is logged and the player starts
    // anyway. The folder is made before the preferences are loaded from it.
    std::filesystem::create_directories(config_.dataPath, error);
    if (error)
        Debug::LogError("Can't create the data folder '" + config_.dataPath.string() + "': " + error.message());
    detail::LoadPlayerPrefs(config_.dataPath);

    startedAt_ = lastFrameAt_ = std::chrono::steady_clock::now();
}

Player::~Player() = default;

bool Player::inFrame() const noexcept { return detail::world().inFrame; }

// Rejects a nested call, since a hook that stepped the player would run a frame within a frame. A
// delta of 0 is allowed.
void Player::Step(float deltaSeconds) {
    if (!std::isfinite(deltaSeconds) || deltaSeconds < 0.0f)
        throw std::invalid_argument("Player::Step needs a finite delta time >= 0 seconds");
    if (inFrame()) throw std::logic_error("Player::Step called during a frame");
    runFrame(deltaSeconds);
    if (quitRequested_.load() && !quit_) Quit();
}

void Player::runFrame(float deltaSeconds) {
    auto& clock = detail::clock();
    ++clock.frameCount;
    clock.unscaledDeltaTime = deltaSeconds;
    // The cap applies before the scale: with a maximum of 0.1 and a time scale of 2, a delta of
    // 0.5 gives 0.2, while unscaledDeltaTime stays 0.5.
    clock.deltaTime = std::min(deltaSeconds, clock.maximumDeltaTime) * clock.timeScale;
    clock.time += clock.deltaTime;
    // A manual clock adds up the deltas it is given, neither capped nor scaled, so its real time
    // depends on the steps alone.
    if (config_.clock == ClockMode::Manual)
        clock.realtime += deltaSeconds;
    else
        clock.realtime = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();

    // Clears the flags in a destructor, so an exception from a hook can't leave the engine marked
    // as in a frame, which would make every later Step throw.
    struct FrameScope {
        FrameScope() { detail::world().inFrame = true; }
        ~FrameScope() {
            detail::world().inFrame = false;
            detail::clock().inFixedStep = false;
        }
    } scope;

    // Input and the UI layout are fixed before any hook reads them.
    detail::beginInputFrame(clock.frameCount, clock.realtime);
    Canvas::ForceUpdateCanvases();

    // The tolerance keeps a frame of exactly one fixed step from missing it
    // by a rounding error.
    fixedAccumulator_ += clock.deltaTime;
    // Read once per frame, so a hook that changes the fixed step does not affect the steps still
    // due in this frame.
    const double fixedStep = clock.fixedDeltaTime;
    // Runs as many fixed steps as the scaled time covers and carries the rest over: with a step of
    // 0.02, a deltaTime of 0.05 runs two steps and leaves about 0.01 for the next frame.
    while (fixedAccumulator_ + 1e-7 >= fixedStep) {
        fixedAccumulator_ -= fixedStep;
        clock.inFixedStep = true;
        for (const auto& component : snapshot()) detail::Lifecycle::fixedUpdate(*component);
        clock.inFixedStep = false;
    }
    // A separate pass, so this snapshot's start calls are finished before the first update. The
    // copied shared pointers also keep the components in memory if a hook destroys them.
    for (const auto& component : snapshot()) detail::Lifecycle::start(*component);
    for (const auto& component : snapshot()) detail::Lifecycle::update(*component);
    detail::NetworkRunner::update();
    detail::AsyncOperationRunner::update();
    detail::RoutineRunner::advance();
    // Audio follows the real (unscaled) clock, like a sound device.
    AudioMixer::Advance(deltaSeconds);
    // Objects queued by Destroy go before a pending scene is loaded. The frame flag is still set
    // during that load, so Destroy calls made then are queued as well, and the second flush
    // carries them out.
    detail::flushDestroyed();
    detail::flushSceneLoad();
    detail::flushDestroyed();
}

// With the real clock the delta is the time since the previous RunFrame, or since construction for
// the first one; direct calls to Step don't move that mark. With a manual clock each frame lasts
// exactly one frame interval.
void Player::RunFrame() {
    if (config_.clock == ClockMode::Real) {
        const auto now = std::chrono::steady_clock::now();
        const float elapsed = std::chrono::duration<float>(now - lastFrameAt_).count();
        lastFrameAt_ = now;
        Step(std::max(elapsed, 0.0f));
    } else {
        Step(static_cast<float>(frameInterval()));
    }
}

void Player::pacedFrame() {
    const auto begin = std::chrono::steady_clock::now();
    RunFrame();
    // Sleeps until a point counted from the start of the frame, so the work done counts towards
    // the interval. A frame that overran continues at once, and the lost time is not made up by
    // shorter frames later. A manual clock runs without waiting.
    if (config_.clock == ClockMode::Real && !quit_)
        std::this_thread::sleep_until(begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(frameInterval())));
}

void Player::Run(int frames) {
    for (int i = 0; i < frames && !quit_; ++i) pacedFrame();
}

void Player::RunUntilQuit() {
    while (!quit_) pacedFrame();
}

// Only sets an atomic flag, so it needs no lock; the quit itself happens in Step, after the frame.
void Player::RequestQuit() noexcept { quitRequested_.store(true); }

bool Player::quitRequested() const noexcept { return quitRequested_.load(); }

void Player::Pause(bool paused) {
    for (const auto& component : snapshot()) detail::Lifecycle::pause(*component, paused);
}

void Player::Focus(bool focused) {
    for (const auto& component : snapshot()) detail::Lifecycle::focus(*component, focused);
}

void Player::Quit() {
    if (quit_) return;
    if (inFrame()) {
        RequestQuit();
        return;
    }
    // Set before the hooks run, so a hook that calls Quit again returns at once and the hooks
    // don't run twice.
    quit_ = true;
    for (const auto& component : snapshot()) detail::Lifecycle::quit(*component);
    detail::destroyAll();
    // Preferences changed while quitting are kept too.
    PlayerPrefs::Save();
}

// Vertical sync takes precedence over the target rate. At 60 Hz a vSyncCount of 2 gives 2/60 =
// 0.033 s; with a count of 0 and a target of 30 it is 1/30 s, and with neither set it is one
// refresh.
double Player::frameInterval() const {
    const auto& app = detail::appState();
    // Raised to at least 1, so an unset or negative refresh rate can't cause a division by zero.
    const int refresh = std::max(app.refreshRate, 1);
    if (app.vSyncCount > 0) return static_cast<double>(app.vSyncCount) / refresh;
    if (app.targetFrameRate > 0) return 1.0 / app.targetFrameRate;
    return 1.0 / refresh;
}

} // namespace Engine
