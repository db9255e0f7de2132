/*
 * Runs a three-state recogniser over the engine's touches, with at most one change of state per
 * Beat. Free stores the ids and midpoint of two touches, Down compares each later beat with them,
 * and WaitFree blocks a new start until the extra fingers are gone.
 */
#include "client/input/mobile/DoublePointEvent.h"

#include "engine/Input.h"
#include "lite/core/SafeCall.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Input {

VESK_TYPE(DoublePointEvent, IInputEvent);

namespace {

// Reads touches 0 and 1, so the caller must have checked that two exist.
Vector2 midpoint() {
    return (Engine::Input::GetTouch(0).position + Engine::Input::GetTouch(1).position) * 0.5f;
}

} // namespace

void DoublePointEvent::Beat() {
    using Engine::Input;
    using Sys::SafeCall;
    const int count = Input::touchCount();
    switch (state_) {
        case PointState::Free:
            if (count != 2) return;
            state_ = PointState::Down;
            finger1_ = Input::GetTouch(0).fingerId;
            finger2_ = Input::GetTouch(1).fingerId;
            lastPostion_ = midpoint();
            SafeCall::ExectueAction(OnPointDown, lastPostion_, "DoublePointEvent.OnPointDown");
            return;
        case PointState::Down: {
            // Ids are compared by index, so the same two fingers listed in the other order also
            // end the drag.
            if (count != 2 || Input::GetTouch(0).fingerId != finger1_ || Input::GetTouch(1).fingerId != finger2_) {
                state_ = count < 2 ? PointState::Free : PointState::WaitFree;
                finger1_ = finger2_ = -1;
                SafeCall::ExectueAction(OnPointUp, lastPostion_, "DoublePointEvent.OnPointUp");
                SafeCall::ExectueAction(OnDragEnd, lastPostion_, "DoublePointEvent.OnDragEnd");
                return;
            }
            const Vector2 middle = midpoint();
            // Compares squares: 1e-10 stands for a move of 1e-5 pixels.
            if ((middle - lastPostion_).sqrMagnitude() < 1e-10f) return;
            lastPostion_ = middle;
            SafeCall::ExectueAction(OnDrag, lastPostion_, "DoublePointEvent.OnDrag");
            return;
        }
        case PointState::WaitFree:
            if (count <= 1) state_ = PointState::Free;
            return;
    }
}

} // namespace Tech::Vesk::Client::Input
