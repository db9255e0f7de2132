/*
 * Turns queued device events into the touch, mouse and key state that one frame reads. Pushed
 * events are checked and wait in a queue; beginInputFrame clears the marks of the previous frame,
 * adds the script lines that are due, and goes through the queue in order. An event is then
 * applied, deferred to the next frame, or dropped. The getters read the result and change nothing.
 * All of it lives in one State object, shared by both facades and the frame step.
 */
#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/InputScript.h"
#include "engine/TypeName.h"
#include "engine/internal/InputFrame.h"

namespace Engine {
namespace {

using Kind = DeviceEvent::Kind;

// Size of the key bitsets. The largest code in KeyCode is F12 at 293, so each named key has a slot
// of its own; a code of 512 or more would need a larger value here.
constexpr std::size_t kKeySlots = 512;

struct KeyName {
    KeyCode key;
    const char* name;
};

// Named keys; letters, digits and function keys are made below.
constexpr KeyName kNamedKeys[] = {
    {KeyCode::Backspace, "Backspace"}, {KeyCode::Tab, "Tab"},           {KeyCode::Return, "Return"},
    {KeyCode::Escape, "Escape"},       {KeyCode::Space, "Space"},       {KeyCode::Delete, "Delete"},
    {KeyCode::UpArrow, "UpArrow"},     {KeyCode::DownArrow, "DownArrow"}, {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::LeftArrow, "LeftArrow"},
};

// The script that is playing and where it is.
struct ScriptCursor {
    InputScript script;
    std::size_t next = 0;
    // Both marks start at zero, so a relative first line counts from frame 0 and time 0, not from
    // the call to Play.
    unsigned lastFrame = 0;   // the frame the line before `next` played in
    double lastTime = 0.0;    // and that frame's real time
};

// The tap that a new touch may continue. A drag or a cancelled touch resets it, which ends the
// series.
struct LastTap {
    double endTime = 0.0;
    Vector2 position;
    int count = 0;  // 0: no tap to continue
};

// The held bits last across frames, while the down and up bits, the scroll and the touch deltas
// are cleared when a frame begins. The queue also keeps what the last frame deferred.
struct State {
    std::vector<Touch> touches;
    std::vector<DeviceEvent> queue;
    Vector2 mouse;
    Vector2 scroll;
    std::bitset<Input::kMouseButtons> buttonsHeld, buttonsDown, buttonsUp;
    std::bitset<kKeySlots> keysHeld, keysDown, keysUp;
    LastTap lastTap;
    std::optional<ScriptCursor> script;
    InputDevice::Recorder recorder;
};

// Built on first use, so a call made during static initialisation finds it ready.
State& state() {
    static State s;
    return s;
}

std::size_t keySlot(KeyCode key) { return static_cast<std::size_t>(key) % kKeySlots; }

bool finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The pointer leads into the vector of touches, so it is good only until a touch is added or
// removed.
Touch* findTouch(int finger) {
    for (auto& touch : state().touches)
        if (touch.fingerId == finger) return &touch;
    return nullptr;
}

// Such a touch takes no further event in this frame, because another one would overwrite a phase
// that game code has yet to see.
bool changedThisFrame(const Touch& touch) {
    return touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
}

// At 160 dpi the distance is 40 pixels: after a first tap that ended at 2.0 s, a touch at 2.4 s
// and 30 pixels away gets 2, while one at 2.6 s or 50 pixels away gets 1.
int tapCountAt(Vector2 position, double now) {
    const LastTap& tap = state().lastTap;
    if (tap.count > 0 && now - tap.endTime <= Input::kMultiTapTime &&
        Vector2::Distance(position, tap.position) <= Input::multiTapDistance())
        return tap.count + 1;
    return 1;
}

// Adds to the delta instead of setting it, so several moves in a frame sum up: x going from 100 to
// 110 and then to 125 gives 25.
void moveTouch(Touch& touch, Vector2 position) {
    touch.deltaPosition += position - touch.position;
    touch.position = position;
}

enum class Outcome { Applied, Deferred, Dropped };

std::string fingerText(int finger) { return "finger " + std::to_string(finger); }

Outcome applyTouch(const DeviceEvent& e, double now) {
    Touch* touch = findTouch(e.id);
    if (e.kind == Kind::TouchDown) {
        if (touch) {
            // The finger's earlier touch stays listed for this frame and is erased when the next
            // one begins. The new touch waits until then, or two entries would share one fingerId.
            if (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) return Outcome::Deferred;
            Debug::LogWarning("Input: " + fingerText(e.id) + " went down while it was already down; dropped");
            return Outcome::Dropped;
        }
        state().touches.push_back(
            Touch{e.id, e.position, e.position, Vector2{0, 0}, TouchPhase::Began, tapCountAt(e.position, now)});
        return Outcome::Applied;
    }
    if (!touch) {
        Debug::LogWarning("Input: " + fingerText(e.id) + " is not down; its event is dropped");
        return Outcome::Dropped;
    }
    // A move or release in the frame of the press waits here, so Began stays visible for the whole
    // frame.
    if (changedThisFrame(*touch)) return Outcome::Deferred;
    // A release or cancel moves the touch too, so the tap test below sees the final position.
    moveTouch(*touch, e.position);
    if (e.kind == Kind::TouchMove) {
        if (touch->deltaPosition != Vector2{0, 0}) touch->phase = TouchPhase::Moved;
        return Outcome::Applied;
    }
    touch->phase = e.kind == Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
    // The stored tap keeps the place where the touch began and the touch's own count, so the next
    // one in time and range gets one more. Other endings clear it.
    LastTap& tap = state().lastTap;
    if (touch->phase == TouchPhase::Ended &&
        Vector2::Distance(touch->position, touch->startPosition) <= Input::multiTapDistance())
        tap = {now, touch->startPosition, touch->tapCount};
    else
        tap = {};
    return Outcome::Applied;
}

// Defers or drops before it writes anything, so an event that is not applied leaves the pointer
// where it was as well.
Outcome applyMouse(const DeviceEvent& e) {
    State& s = state();
    // Push has checked the id of button events; a move never uses b as an index.
    const auto b = static_cast<std::size_t>(e.id);
    if (e.kind == Kind::MouseDown) {
        if (s.buttonsUp[b]) return Outcome::Deferred;
        if (s.buttonsHeld[b]) {
            Debug::LogWarning("Input: mouse button " + std::to_string(e.id) + " went down while held; dropped");
            return Outcome::Dropped;
        }
        s.buttonsHeld[b] = s.buttonsDown[b] = true;
    } else if (e.kind == Kind::MouseUp) {
        if (s.buttonsDown[b]) return Outcome::Deferred;
        if (!s.buttonsHeld[b]) {
            Debug::LogWarning("Input: mouse button " + std::to_string(e.id) + " went up while not held; dropped");
            return Outcome::Dropped;
        }
        s.buttonsHeld[b] = false;
        s.buttonsUp[b] = true;
    }
    s.mouse = e.position;
    return Outcome::Applied;
}

// A press waits for a release already seen in this frame, and a release for a press. With down, up
// and down queued at once, the three take effect in three frames in a row.
Outcome applyKey(const DeviceEvent& e) {
    State& s = state();
    const std::size_t k = keySlot(e.key);
    const bool down = e.kind == Kind::KeyDown;
    if (down ? s.keysUp[k] : s.keysDown[k]) return Outcome::Deferred;
    if (s.keysHeld[k] == down) {
        Debug::LogWarning("Input: key " + KeyCodeName(e.key) + (down ? " went down while held" : " went up while not held") +
                          "; dropped");
        return Outcome::Dropped;
    }
    s.keysHeld[k] = down;
    (down ? s.keysDown : s.keysUp)[k] = true;
    return Outcome::Applied;
}

// What a deferred event holds back for the rest of the frame: its finger,
// the mouse, or its key (the wheel never waits).
struct Blocked {
    std::bitset<Input::kMaxFingers> fingers;
    bool mouse = false;
    std::bitset<kKeySlots> keys;

    // Keeps the order within one source. With down, up and down of a finger in the queue, the up
    // is deferred; without this check the second down would find the finger still down and be
    // dropped.
    bool holds(const DeviceEvent& e) const {
        switch (e.kind) {
            case Kind::TouchDown: case Kind::TouchMove: case Kind::TouchUp: case Kind::TouchCancel:
                return fingers[static_cast<std::size_t>(e.id)];
            case Kind::MouseMove: case Kind::MouseDown: case Kind::MouseUp: return mouse;
            case Kind::KeyDown: case Kind::KeyUp: return keys[keySlot(e.key)];
            case Kind::Scroll: return false;
        }
        return false;
    }
    // A mouse event holds back the whole mouse, not just its button, so a later move cannot
    // overtake a waiting release.
    void hold(const DeviceEvent& e) {
        switch (e.kind) {
            case Kind::TouchDown: case Kind::TouchMove: case Kind::TouchUp: case Kind::TouchCancel:
                fingers[static_cast<std::size_t>(e.id)] = true;
                break;
            case Kind::MouseMove: case Kind::MouseDown: case Kind::MouseUp: mouse = true; break;
            case Kind::KeyDown: case Kind::KeyUp: keys[keySlot(e.key)] = true; break;
            case Kind::Scroll: break;
        }
    }
};

Outcome apply(const DeviceEvent& e, double now) {
    switch (e.kind) {
        case Kind::TouchDown: case Kind::TouchMove: case Kind::TouchUp: case Kind::TouchCancel: return applyTouch(e, now);
        case Kind::MouseMove: case Kind::MouseDown: case Kind::MouseUp: return applyMouse(e);
        case Kind::Scroll: state().scroll.y += e.scroll; return Outcome::Applied;
        case Kind::KeyDown: case Kind::KeyUp: return applyKey(e);
    }
    return Outcome::Dropped;
}

// A relative frame line counts from the frame in which the line before it was queued: after one
// queued in frame 10, +5 is due from frame 15 on. The tests use >=, so a moment that was passed
// over makes a line late, not lost. The frame sum is made in 64 bits, beyond the range of a 32-bit
// frame counter.
bool due(const InputScript::When& when, const ScriptCursor& cursor, unsigned frame, double realtime) {
    // A frame's real time is a sum of float steps: allow for its rounding.
    constexpr double kSlack = 1e-6;
    using Unit = InputScript::When::Unit;
    if (when.unit == Unit::Frame)
        return static_cast<std::uint64_t>(frame) >= (when.relative ? std::uint64_t{cursor.lastFrame} : 0) + when.frames;
    return realtime + kSlack >= (when.relative ? cursor.lastTime : 0.0) + when.seconds;
}

// Due lines go behind events that were already queued. The loop stops at the first line that is
// not due, so script order holds even if a later line has an earlier time.
void queueDueLines(unsigned frame, double realtime) {
    State& s = state();
    if (!s.script) return;
    ScriptCursor& cursor = *s.script;
    const auto& lines = cursor.script.lines();
    while (cursor.next < lines.size() && due(lines[cursor.next].when, cursor, frame, realtime)) {
        s.queue.push_back(lines[cursor.next].event);
        cursor.lastFrame = frame;
        cursor.lastTime = realtime;
        ++cursor.next;
    }
    // The cursor refers into the optional, so the reset must come after its last use. playing()
    // turns false once the last line is queued, even if its event is then deferred.
    if (cursor.next >= lines.size()) s.script.reset();
}

// Blocked indexes its finger bitset with the id as it is, and relies on this range.
void requireFinger(int finger) {
    if (finger < 0 || finger >= Input::kMaxFingers)
        throw std::invalid_argument("InputDevice: finger " + std::to_string(finger) + " is outside 0.." +
                                    std::to_string(Input::kMaxFingers - 1));
}

void requireButton(int button) {
    if (button < 0 || button >= Input::kMouseButtons)
        throw std::invalid_argument("InputDevice: mouse button " + std::to_string(button) + " is outside 0.." +
                                    std::to_string(Input::kMouseButtons - 1));
}

void requirePosition(Vector2 position) {
    if (!finite(position)) throw std::invalid_argument("InputDevice: a position must be finite, not " + position.ToString());
}

} // namespace

// Keys ------------------------------------------------------------------

std::string KeyCodeName(KeyCode key) {
    const auto code = static_cast<int>(key);
    for (const auto& named : kNamedKeys)
        if (named.key == key) return named.name;
    // Letter codes are those of the lower-case characters, but names are upper case: C is 99, and
    // 'A' + 99 - 97 gives 'C'.
    if (key >= KeyCode::A && key <= KeyCode::Z) return std::string(1, static_cast<char>('A' + code - 'a'));
    if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9) return std::string("Alpha").append(1, static_cast<char>(code));
    // F5 is 286, so 286 - 282 + 1 gives 5.
    if (key >= KeyCode::F1 && key <= KeyCode::F12)
        return std::string("F").append(std::to_string(code - static_cast<int>(KeyCode::F1) + 1));
    // Any value that is not a known key ends here too; Push relies on the empty name to refuse it.
    return {};
}

// The inverse of KeyCodeName and just as strict: case matters, and each key has one spelling.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (const auto& named : kNamedKeys)
        if (name == named.name) return named.key;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return static_cast<KeyCode>('a' + (name[0] - 'A'));
    if (name.size() == 6 && name.substr(0, 5) == "Alpha" && name[5] >= '0' && name[5] <= '9')
        return static_cast<KeyCode>(name[5]);
    // A lone F never gets here, since the letter test above took it. At most two digits keep n
    // below 100. F10 gives 282 + 10 - 1 = 291, while F0, F01 and F13 are refused.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12 && name[1] != '0') return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
    }
    return std::nullopt;
}

// Input -----------------------------------------------------------------

int Input::touchCount() { return static_cast<int>(state().touches.size()); }

// The reference leads into the vector that the next frame changes, so copy the Touch to keep it
// longer.
const Touch& Input::GetTouch(int index) {
    const auto& touches = state().touches;
    if (index < 0 || index >= static_cast<int>(touches.size()))
        throw std::out_of_range("Input::GetTouch(" + std::to_string(index) + "): there are " +
                                std::to_string(touches.size()) + " touches");
    return touches[static_cast<std::size_t>(index)];
}

bool Input::touchSupported() {
    const Platform p = Application::platform();
    return p == Platform::Android || p == Platform::IOS;
}

bool Input::mousePresent() { return !touchSupported(); }

float Input::multiTapDistance() { return Screen::dpi() / 4.0f; }

Vector3 Input::mousePosition() { return Vector3(state().mouse); }

Vector2 Input::mouseScrollDelta() { return state().scroll; }

// The range test must come first, because indexing a bitset outside its size is undefined.
bool Input::GetMouseButton(int button) {
    return button >= 0 && button < kMouseButtons && state().buttonsHeld[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < kMouseButtons && state().buttonsDown[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < kMouseButtons && state().buttonsUp[static_cast<std::size_t>(button)];
}

bool Input::GetKey(KeyCode key) { return key != KeyCode::None && state().keysHeld[keySlot(key)]; }
bool Input::GetKeyDown(KeyCode key) { return key != KeyCode::None && state().keysDown[keySlot(key)]; }
bool Input::GetKeyUp(KeyCode key) { return key != KeyCode::None && state().keysUp[keySlot(key)]; }

// InputDevice -----------------------------------------------------------

void InputDevice::Push(const DeviceEvent& event) {
    // Checks come before the queue is touched, so a throw leaves it unchanged and the apply
    // functions can use the ids as indices. Only fields that the kind uses are checked.
    switch (event.kind) {
        case Kind::TouchDown: case Kind::TouchMove: case Kind::TouchUp: case Kind::TouchCancel:
            requireFinger(event.id);
            requirePosition(event.position);
            break;
        case Kind::MouseDown: case Kind::MouseUp:
            requireButton(event.id);
            requirePosition(event.position);
            break;
        case Kind::MouseMove: requirePosition(event.position); break;
        case Kind::Scroll:
            if (!std::isfinite(event.scroll)) throw std::invalid_argument("InputDevice: a wheel delta must be finite");
            break;
        case Kind::KeyDown: case Kind::KeyUp:
            if (KeyCodeName(event.key).empty())
                throw std::invalid_argument("InputDevice: a key event needs a known key, not " +
                                            std::to_string(static_cast<int>(event.key)));
            break;
    }
    state().queue.push_back(event);
}

void InputDevice::TouchDown(int finger, Vector2 position) { Push(DeviceEvent::OfTouch(Kind::TouchDown, finger, position)); }
void InputDevice::TouchMove(int finger, Vector2 position) { Push(DeviceEvent::OfTouch(Kind::TouchMove, finger, position)); }
void InputDevice::TouchUp(int finger, Vector2 position) { Push(DeviceEvent::OfTouch(Kind::TouchUp, finger, position)); }
void InputDevice::TouchCancel(int finger, Vector2 position) {
    Push(DeviceEvent::OfTouch(Kind::TouchCancel, finger, position));
}
void InputDevice::MouseMove(Vector2 position) { Push(DeviceEvent::OfMouse(Kind::MouseMove, 0, position)); }
void InputDevice::MouseDown(int button, Vector2 position) { Push(DeviceEvent::OfMouse(Kind::MouseDown, button, position)); }
void InputDevice::MouseUp(int button, Vector2 position) { Push(DeviceEvent::OfMouse(Kind::MouseUp, button, position)); }
void InputDevice::Scroll(float delta) { Push(DeviceEvent::OfScroll(delta)); }
void InputDevice::KeyDown(KeyCode key) { Push(DeviceEvent::OfKey(Kind::KeyDown, key)); }
void InputDevice::KeyUp(KeyCode key) { Push(DeviceEvent::OfKey(Kind::KeyUp, key)); }

void InputDevice::Play(InputScript script) {
    // Storing an empty script would make playing() true with no line left to play.
    if (script.empty()) {
        state().script.reset();
        return;
    }
    state().script = ScriptCursor{std::move(script)};
}

bool InputDevice::playing() { return state().script.has_value(); }

int InputDevice::queuedEvents() { return static_cast<int>(state().queue.size()); }

void InputDevice::StopPlaying() { state().script.reset(); }

void InputDevice::SetRecorder(Recorder recorder) { state().recorder = std::move(recorder); }

// Held keys, buttons and touches vanish without an up event for them.
void InputDevice::Reset() { state() = State{}; }

// The frame -------------------------------------------------------------

namespace detail {

// Run it once per frame, before game code reads Input: a second call would clear the down and up
// marks before they were seen. The same realtime serves the script and the tap timing.
void beginInputFrame(unsigned frame, double realtime) {
    State& s = state();
    // Ended touches were kept for one frame so that readers could see them. They go before new
    // events are applied, which frees the finger for a touch-down that waited.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& touch : s.touches) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = {0, 0};
    }
    s.buttonsDown.reset();
    s.buttonsUp.reset();
    s.keysDown.reset();
    s.keysUp.reset();
    s.scroll = {0, 0};

    // Comes before the queue is taken, so that due lines take effect in this same frame.
    queueDueLines(frame, realtime);
    if (s.queue.empty()) return;

    std::vector<DeviceEvent> waiting;
    Blocked blocked;
    // The recorder may push events of its own: they join the next frame.
    const auto events = std::exchange(s.queue, {});
    for (const DeviceEvent& e : events) {
        const Outcome outcome = blocked.holds(e) ? Outcome::Deferred : apply(e, realtime);
        if (outcome == Outcome::Deferred) {
            blocked.hold(e);
            waiting.push_back(e);
        } else if (outcome == Outcome::Applied && s.recorder) {
            // A throwing recorder must not cut the loop short, or the remaining events and the
            // waiting ones would be lost.
            try {
                // The frame passed is the one in which the event took effect, which for a deferred
                // event is later than the one it was queued for.
                s.recorder(frame, e);
            } catch (...) {
                Debug::LogError("Input: the recorder failed: " + DescribeCurrentException());
            }
        }
    }
    // Deferred events are older than those the recorder pushed, so they go first.
    waiting.insert(waiting.end(), s.queue.begin(), s.queue.end());
    s.queue = std::move(waiting);
}

} // namespace detail
} // namespace Engine
