#pragma once
// SinglePointEvent: one finger's press, moves, release, click, long press
// and drag.
//
// A press begins when exactly one finger is on the screen. It ends, with
// OnPointUp, when that finger lifts, another finger touches or the first
// touch becomes another finger; then OnDragEnd if it was a drag, else
// OnClick at the press position unless it was a long press. Moves are
// reported only when the finger moved (by 1e-5 pixels or more); a move
// more than DragStartTime seconds after the press and at least
// DragStartSize pixels from it starts a drag (OnDragStart with the press
// position and the offset, then OnDrag on every later move). A press held
// longer than LongPressTime seconds without a drag is a long press
// (OnLongPress once, at the press position).

#include "client/core/Vectors.h"
#include "client/input/IInputEvent.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client::Input {

class SinglePointEvent : public IInputEvent {
public:
    /// The limits every SinglePointEvent uses; made when first used, the
    /// size from the screen's dots per inch then. Writable.
    struct Limits {
        float DragStartTime = 0.1f;  ///< seconds
        float DragStartSize = 0.0f;  ///< pixels, dpi / 20
        float LongPressTime = 2.0f;  ///< seconds
    };
    static Limits& Thresholds();
    /// Forgets the limits, so the next use makes them again from the screen.
    static void ResetThresholds();

    SinglePointEvent() { Thresholds(); }

    Delegate<void(Vector2)> OnPointDown;
    Delegate<void(Vector2)> OnPointMove;
    Delegate<void(Vector2)> OnPointUp;
    /// The press position and the offset of the finger from it.
    Delegate<void(Vector2, Vector2)> OnDragStart;
    Delegate<void(Vector2)> OnDrag;
    Delegate<void(Vector2)> OnDragEnd;
    Delegate<void(Vector2)> OnClick;
    Delegate<void(Vector2)> OnLongPress;

    void Beat() override;

    PointState State() const noexcept { return state_; }
    /// Puts the recogniser in `state`; Error releases the press once no
    /// touch remains.
    void SetState(PointState state) noexcept { state_ = state; }
    /// The finger being followed, -1 for none.
    int FingerId() const noexcept { return fingerId_; }

private:
    void release();

    PointState state_ = PointState::Free;
    int fingerId_ = -1;
    double pressTime_ = 0.0;  // s of real time
    Vector2 firstPos_, lastPos_;
    bool isDrag_ = false;
    bool isLongPress_ = false;
};

} // namespace Tech::Vesk::Client::Input
