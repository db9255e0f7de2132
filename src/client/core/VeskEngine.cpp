/*
 * Runs the framework's life cycle and its frame order around one driver component on an engine
 * object. Start installs the main-thread check, creates that object and registers the callback
 * pump; the driver is recorded through onDriverStarted. Each onFrame then runs the next-frame
 * callbacks, the pre-frame beat, the scheduler, the command bus and the later beats, in that
 * order. Delayed calls and routines are passed on to the driver and need it to exist. The shared
 * state is reached through a main-thread check, except for the stored thread id.
 */
#include "client/core/VeskEngine.h"

#include <unistd.h>

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "client/core/FrameBus.h"
#include "client/core/GameCmdBus.h"
#include "client/core/MainThreadCallback.h"
#include "client/core/VeskEngineCom.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "engine/Routine.h"
#include "lite/core/FacadeContext.h"
#include "lite/core/MainThread.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

namespace {

constexpr const char* kNotStarted = "Please initialize the game engine first";
constexpr const char* kReachTheMainThread =
    "post the call to the main thread with Tech::Vesk::Client::MainThreadCallback::Add";

// Main thread only, except mainThreadId, which any thread may read.
struct VeskEngineState {
    static constexpr FacadeInfo Facade{"VeskEngine", FacadeLayer::Client, FacadeThreads::Any};

    CallbackList<void()> beatByFixedFrame;
    CallbackList<void()> beatByPreFrame;
    CallbackList<void()> beatByFrame;
    CallbackList<void()> beatByPostFrame;
    CallbackList<void(bool)> onActive;
    CallbackList<void()> onExitGame;
    std::vector<Delegate<void()>> NextFrameEvent;
    std::shared_ptr<Engine::GameObject> veskObj;
    // Weak, so this state does not keep the component alive; once it is gone, driver() gives null.
    std::weak_ptr<VeskEngineCom> driver;  // VeskEngineCom::Instance
    uint32_t frameCount = 0;
    bool isExitGame = false;
    bool isActive = true;
    bool develop = false;
    std::atomic<int32_t> mainThreadId{0};
};

// Skips the thread check that state() makes, so it must be used only for fields that any thread
// may read.
VeskEngineState& anyThreadState() { return FacadeContext<VeskEngineState>::Get(); }

VeskEngineState& state() {
    MainThread::Check("VeskEngine");
    return anyThreadState();
}

template <class... A>
void fire(CallbackList<void(A...)>& beat, A... args) {
    if (!beat.Empty()) beat.Fire(args...);
}

} // namespace

// Each sink below gets the address of one instance of this function, so the context is looked up,
// and the thread checked, when the list is used and not while the static constants are being
// built.
template <auto List>
auto& VeskEngine::beat() {
    return state().*List;
}

const CallbackSink<void()> VeskEngine::BEAT_BY_FIXED_FRAME{&VeskEngine::beat<&VeskEngineState::beatByFixedFrame>};
const CallbackSink<void()> VeskEngine::BEAT_BY_PRE_FRAME{&VeskEngine::beat<&VeskEngineState::beatByPreFrame>};
const CallbackSink<void()> VeskEngine::BEAT_BY_FRAME{&VeskEngine::beat<&VeskEngineState::beatByFrame>};
const CallbackSink<void()> VeskEngine::BEAT_BY_POST_FRAME{&VeskEngine::beat<&VeskEngineState::beatByPostFrame>};
const CallbackSink<void(bool)> VeskEngine::ON_ACTIVE{&VeskEngine::beat<&VeskEngineState::onActive>};
const CallbackSink<void()> VeskEngine::ON_EXITGAME{&VeskEngine::beat<&VeskEngineState::onExitGame>};

void VeskEngine::Start(bool isDevelop) {
    VeskEngineState& s = state();
    // The test asks the engine for a live component instead of a flag of its own. A repeated Start
    // returns before it changes the develop setting or creates a second object.
    if (Engine::Object::FindObjectOfType<VeskEngineCom>()) {
        Log::Error("Repeatedly initialized the game engine");
        return;
    }
    s.develop = isDevelop;
    // From here on the facades know the main thread, and check it in debug
    // builds and in develop mode.
    MainThread::Install(&VeskEngine::IsMainThread, kReachTheMainThread, isDevelop);
    s.veskObj = Engine::GameObject::Create(std::string(ENGINE_OBJ_NAME));
    // The engine runs the component's creation hook inside AddComponent, so the
    // driver has initialised the framework when this returns.
    s.veskObj->AddComponent<VeskEngineCom>();
    MainThreadCallback::Init();
}

void VeskEngine::Stop() {
    MainThread::Check("VeskEngine");
    // Only deactivates the object: the state, the subscribers and the queued callbacks are left as
    // they are.
    if (auto obj = Engine::GameObject::Find(ENGINE_OBJ_NAME)) obj->SetActive(false);
}

void VeskEngine::NextFrameInvoke(Delegate<void()> callback) { state().NextFrameEvent.push_back(std::move(callback)); }

bool VeskEngine::requireInstance() {
    if (driver()) return true;
    Log::Error(kNotStarted);
    return false;
}

void VeskEngine::DelayInvoke(float time, Delegate<void()> callback) {
    // Without a driver the callback is dropped, not kept for later; the error log is the only sign
    // of it.
    if (!requireInstance()) return;
    driver()->DelayInvoke(time, std::move(callback));
}

std::shared_ptr<Engine::RoutineHandle> VeskEngine::StartRoutine(std::shared_ptr<Engine::IRoutine> routine) {
    if (!requireInstance()) return nullptr;
    return driver()->StartRoutine(std::move(routine));
}

void VeskEngine::StopRoutine(const std::shared_ptr<Engine::RoutineHandle>& handle) {
    if (!requireInstance()) return;
    driver()->StopRoutine(handle);
}

uint32_t VeskEngine::FrameCount() { return state().frameCount; }
bool VeskEngine::IsExitGame() { return state().isExitGame; }
bool VeskEngine::IsActive() { return state().isActive; }
std::shared_ptr<Engine::GameObject> VeskEngine::VeskObj() { return state().veskObj; }

bool VeskEngine::Develop() { return state().develop; }

void VeskEngine::SetDevelop(bool develop) {
    state().develop = develop;
    // The thread check holds its own develop setting, so both must change together.
    MainThread::SetDevelop(develop);
}

// Gives 0 until a driver has started. Relaxed order is enough because the number stands alone and
// no other data is published through it.
int32_t VeskEngine::MainThreadID() { return anyThreadState().mainThreadId.load(std::memory_order_relaxed); }

// This is the kernel's thread id, comparable with MainThreadID() but not with the std::thread::id
// used by IsMainThread().
int32_t VeskEngine::CurrentThreadID() { return static_cast<int32_t>(::gettid()); }

bool VeskEngine::IsMainThread() {
    const std::thread::id main = Engine::Player::mainThreadId();
    // A default id means that the engine has not named its main thread yet, and then every caller
    // gets true. Work handed to RunOnMainThread that early therefore runs on the calling thread.
    return main == std::thread::id() || main == std::this_thread::get_id();
}

bool VeskEngine::IsAndroid() { return Engine::Application::platform() == Engine::Platform::Android; }
bool VeskEngine::IsIOS() { return Engine::Application::platform() == Engine::Platform::IOS; }
bool VeskEngine::IsWin() { return Engine::Application::platform() == Engine::Platform::Win; }
bool VeskEngine::IsMac() { return Engine::Application::platform() == Engine::Platform::Mac; }

std::shared_ptr<VeskEngineCom> VeskEngine::driver() { return state().driver.lock(); }

void VeskEngine::onDriverStarted(const std::shared_ptr<VeskEngineCom>& driver) {
    VeskEngineState& s = state();
    s.driver = driver;
    // Records the calling thread, which state() above has already checked.
    s.mainThreadId.store(CurrentThreadID(), std::memory_order_relaxed);
}

void VeskEngine::onFrame() {
    VeskEngineState& s = state();
    // Counted before any callback runs, so all work of the first pass sees 1.
    ++s.frameCount;
    if (!s.NextFrameEvent.empty()) {
        // The length is read again at every step: callbacks queued by these
        // callbacks run in this same pass. Each is copied out first, since
        // queuing may move the list's storage.
        for (size_t i = 0; i < s.NextFrameEvent.size(); ++i) {
            Delegate<void()> callback = s.NextFrameEvent[i];
            try {
                // If A and B are queued and A queues C, the size grows to 3 and C runs at i = 2.
                // An empty delegate is skipped, and one that throws is logged without stopping
                // those after it.
                if (callback) callback();
            } catch (...) {
                Log::Error("Execute next frame action error", std::current_exception());
            }
        }
        // Cleared only after the loop, since the index relies on finished entries keeping their
        // places.
        s.NextFrameEvent.clear();
    }
    fire(s.beatByPreFrame);
    // The scheduler runs before the command bus: its items (posted callbacks,
    // entity components, request time-outs) queue commands that the bus then
    // starts in this same frame. Game subscribers of the frame beat come after
    // both, so they see this frame's work done.
    FrameBus::OnFrame();
    GameCmdBus::OnFrame();
    fire(s.beatByFrame);
    fire(s.beatByPostFrame);
}

void VeskEngine::onFixedFrame() { fire(state().beatByFixedFrame); }

void VeskEngine::onActiveChange(bool active) {
    VeskEngineState& s = state();
    // Repeated reports are dropped. The state starts as active, so a first report of true fires
    // nothing.
    if (active == s.isActive) return;
    s.isActive = active;
    fire(s.onActive, active);
}

void VeskEngine::onExitGame() {
    VeskEngineState& s = state();
    if (s.isExitGame) return;
    // Set before firing, so subscribers already read IsExitGame() as true and a nested call
    // returns at the test above.
    s.isExitGame = true;
    fire(s.onExitGame);
}

} // namespace Tech::Vesk::Client
