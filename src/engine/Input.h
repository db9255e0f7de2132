#pragma once
// Touch, mouse and key input.
//
// `Input` is what game code reads: the state of the current frame, fixed
// when the frame begins and the same for everyone who reads it during the
// frame. `InputDevice` is where input comes from: a platform backend, a test
// or a recorded script (engine/InputScript.h) reports device events, and the
// next frame applies them in order.
//
// Screen positions are pixels, origin at the bottom left, y going up (as
// for cameras, engine/Camera.h).
//
// One event per touch, per mouse and per key and frame changes its phase:
// when a touch that began in this frame ends too, or a button goes down and
// up, the later event waits for the next frame (and so do the events of the
// same finger, mouse or key after it), so every press is seen for at least
// one frame. Moves of a touch that did not begin in this frame merge into
// the frame's move; wheel deltas add up. Events that make no sense (a finger
// that is already down going down again, an up without a down) are dropped
// with an engine warning.
//
// Taps: a touch that ends within Input::multiTapDistance() pixels of where it
// began is a tap. A touch that begins within Input::kMultiTapTime seconds of
// real time after a tap ended, and within that distance of it, continues its
// count (tapCount 2 for the second tap of a double tap); any other touch
// starts at 1. The count is fixed when the touch begins.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Vectors.h"

namespace Engine {

class InputScript;

enum class TouchPhase {
    Began = 0,       ///< touched down in this frame
    Moved = 1,       ///< moved in this frame
    Stationary = 2,  ///< down, and did not move in this frame
    Ended = 3,       ///< lifted in this frame (gone in the next)
    Canceled = 4     ///< taken away by the system in this frame (gone in the next)
};

/// One finger on the screen, as the current frame sees it.
struct Touch {
    int fingerId = 0;         ///< 0..Input::kMaxFingers-1, unique while the finger is down
    Vector2 position;         ///< pixels
    Vector2 startPosition;    ///< where the touch began, pixels
    Vector2 deltaPosition;    ///< moved since the previous frame, pixels
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;         ///< see the file comment
};

/// Keys, with the values of their characters where they have one.
enum class KeyCode : std::uint16_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 273, DownArrow, RightArrow, LeftArrow,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

/// The name of a key as scripts write it ("Escape", "A", "Alpha1"); empty for None.
std::string KeyCodeName(KeyCode key);
/// The key of a name as KeyCodeName writes it; none for an unknown name.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

/// Static facade over the input state of the current frame.
class Input {
public:
    static constexpr int kMaxFingers = 32;      ///< finger ids 0..31
    static constexpr int kMouseButtons = 7;     ///< buttons 0 (left), 1 (right), 2 (middle) .. 6
    static constexpr double kMultiTapTime = 0.5; ///< seconds of real time between taps of one count

    /// Fingers on the screen, in the order they touched down.
    static int touchCount();
    /// The touch at `index` (0..touchCount()-1); throws std::out_of_range.
    static const Touch& GetTouch(int index);
    /// Whether the platform has a touch screen (Android, iOS).
    static bool touchSupported();
    /// Whether the platform has a mouse (Win, Mac).
    static bool mousePresent();
    /// How far apart taps of one count may be: a quarter of an inch in pixels.
    static float multiTapDistance();

    /// The mouse position in pixels (z is 0).
    static Vector3 mousePosition();
    /// The wheel's movement in this frame (y: positive away from the user).
    static Vector2 mouseScrollDelta();
    /// Button held; went down in this frame; went up in this frame. False
    /// for a button outside 0..kMouseButtons-1.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    /// Key held; went down in this frame; went up in this frame.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
};

/// One thing an input device reports.
struct DeviceEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseDown, MouseUp, Scroll, KeyDown, KeyUp };

    Kind kind = Kind::MouseMove;
    int id = 0;             ///< the finger of touch events, the button of mouse-down and mouse-up
    Vector2 position;       ///< pixels, for touch and mouse events
    float scroll = 0.0f;    ///< wheel delta of Scroll
    KeyCode key = KeyCode::None;  ///< key of KeyDown and KeyUp

    static DeviceEvent OfTouch(Kind kind, int finger, Vector2 at) { return {kind, finger, at, 0.0f, KeyCode::None}; }
    static DeviceEvent OfMouse(Kind kind, int button, Vector2 at) { return {kind, button, at, 0.0f, KeyCode::None}; }
    static DeviceEvent OfScroll(float delta) { return {Kind::Scroll, 0, {}, delta, KeyCode::None}; }
    static DeviceEvent OfKey(Kind kind, KeyCode key) { return {kind, 0, {}, 0.0f, key}; }
    bool operator==(const DeviceEvent&) const = default;
};

/// Static facade over the device side of input.
class InputDevice {
public:
    /// Queues `event` for the next frame. Throws std::invalid_argument for a
    /// finger or button out of range, a position or delta that is not a
    /// finite number, or a key event without key.
    static void Push(const DeviceEvent& event);

    // Push for each kind of event.
    static void TouchDown(int finger, Vector2 position);
    static void TouchMove(int finger, Vector2 position);
    static void TouchUp(int finger, Vector2 position);
    static void TouchCancel(int finger, Vector2 position);
    static void MouseMove(Vector2 position);
    static void MouseDown(int button, Vector2 position);
    static void MouseUp(int button, Vector2 position);
    static void Scroll(float delta);
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);

    /// Plays `script` from the next frame on, in place of any script playing:
    /// each line's events join the frame at which its time has come.
    static void Play(InputScript script);
    /// Whether a script has lines still to play.
    static bool playing();
    /// Events queued for the next frame (some may have waited a frame).
    static int queuedEvents();
    /// Stops the script (the events it already queued stay queued).
    static void StopPlaying();

    /// Hears every event as a frame applies it, with Time::frameCount() of that
    /// frame; empty to stop. A recording of a run, played again on the same
    /// clock, gives the same frames (engine/InputScript.h writes one).
    using Recorder = std::function<void(unsigned frame, const DeviceEvent& event)>;
    static void SetRecorder(Recorder recorder);

    /// Forgets the queue, the script, the recorder and the frame's state (for
    /// a new player).
    static void Reset();
};

} // namespace Engine
