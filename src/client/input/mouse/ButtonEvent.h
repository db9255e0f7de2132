#pragma once
// ButtonEvent: a mouse button's press, moves, release, click, double click,
// long press and drag.
//
// Per frame, while the button is held after a press: a drag starts once
// more than DragStartTime seconds have passed and the mouse lies at least
// DragStartSize pixels from the press (OnDragStart with the press position
// and the offset, then OnDrag every frame until the release, then
// OnDragEnd); otherwise OnPointMove every frame, whether or not the mouse
// moved, until LongPressTime seconds, then OnLongPress once and nothing more
// until the release. A release that ends neither a drag nor a long press is
// a click at the press position, or a double click when the last click was
// at most DoubleClickTime ms before and its release less than
// DoubleClickSize pixels away (the double click clears the last click).
//
// Press times are the engine's real time since start-up; click times are
// millisecond time stamps of GameTime, which follows the engine's clock, so
// a recorded run replays its double clicks exactly and a change of the
// device clock cannot fake or break one.

#include <cstdint>

#include "client/core/Vectors.h"
#include "client/input/IInputEvent.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client::Input {

class ButtonEvent : public IInputEvent {
public:
    /// The limits every ButtonEvent uses; made when first used, the sizes
    /// from the screen's dots per inch then. Writable.
    struct Limits {
        std::int64_t DoubleClickTime = 300;  ///< ms
        float DoubleClickSize = 0.0f;        ///< pixels, dpi / 5
        float DragStartTime = 0.1f;          ///< seconds
        float DragStartSize = 0.0f;          ///< pixels, dpi / 20
        float LongPressTime = 2.0f;          ///< seconds
    };
    static Limits& Thresholds();
    /// Forgets the limits, so the next use makes them again from the screen.
    static void ResetThresholds();

    /// `button`: 0 left, 1 right, 2 middle.
    explicit ButtonEvent(int button);

    Delegate<void(Vector2)> OnPointDown;
    Delegate<void(Vector2)> OnPointMove;
    Delegate<void(Vector2)> OnPointUp;
    /// The press position and the offset of the mouse from it.
    Delegate<void(Vector2, Vector2)> OnDragStart;
    Delegate<void(Vector2)> OnDrag;
    Delegate<void(Vector2)> OnDragEnd;
    Delegate<void(Vector2)> OnClick;
    Delegate<void(Vector2)> OnDoubleClick;
    Delegate<void(Vector2)> OnLongPress;

    void Beat() override;

    int Button() const noexcept { return button_; }

private:
    void release(const Limits& limits);

    int button_;
    PointState state_ = PointState::Free;
    Vector3 firstPos_, lastPos_, lastClickPos_;
    std::int64_t lastClickTime_ = 0;  // ms, 0: no click to follow
    double pressTime_ = 0.0;          // s of real time
    bool isDrag_ = false;
    bool isLongPress_ = false;
};

/// The left mouse button (0).
class LeftButtonEvent : public ButtonEvent {
public:
    LeftButtonEvent() : ButtonEvent(0) {}
};

/// The right mouse button (1).
class RightButtonEvent : public ButtonEvent {
public:
    RightButtonEvent() : ButtonEvent(1) {}
};

} // namespace Tech::Vesk::Client::Input
