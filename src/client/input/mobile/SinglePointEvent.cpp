/*
 * Follows one finger from press to release by polling the touches on each Beat. Free records the
 * press, Down sorts each later beat into move, drag or long press, and release() ends the press
 * and decides between drag end, click and nothing. The flags isDrag_ and isLongPress_ carry that
 * decision from Beat to release(). The limits are shared by all instances through one facade
 * context.
 */
#include "client/input/mobile/SinglePointEvent.h"

#include <optional>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "lite/core/FacadeContext.h"
#include "lite/core/SafeCall.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Input {

VESK_TYPE(SinglePointEvent, IInputEvent);

namespace {

// Made from the screen's dots per inch at first use.
struct SinglePointEventLimits {
    static constexpr FacadeInfo Facade{"SinglePointEvent", FacadeLayer::Client, FacadeThreads::Main};
    std::optional<SinglePointEvent::Limits> made;
};

std::optional<SinglePointEvent::Limits>& limits() { return FacadeContext<SinglePointEventLimits>::Get().made; }

// Closer than this, two positions are the same.
constexpr float kMovedSq = 1e-10f;

} // namespace

SinglePointEvent::Limits& SinglePointEvent::Thresholds() {
    auto& made = limits();
    // Worked out once and then kept: at 160 dpi a drag needs 8 pixels. A later change of dpi
    // counts only after ResetThresholds.
    if (!made) {
        made = Limits{};
        made->DragStartSize = Engine::Screen::dpi() / 20.0f;
    }
    return *made;
}

void SinglePointEvent::ResetThresholds() { limits().reset(); }

void SinglePointEvent::Beat() {
    using Engine::Input;
    using Sys::SafeCall;
    const int count = Input::touchCount();
    switch (state_) {
        case PointState::Free: {
            // Two fingers landing together start nothing, but a press begins once just one of them
            // is left.
            if (count != 1) return;
            const Engine::Touch& touch = Input::GetTouch(0);
            state_ = PointState::Down;
            isDrag_ = isLongPress_ = false;
            pressTime_ = Engine::Time::realtimeSinceStartup();
            fingerId_ = touch.fingerId;
            firstPos_ = lastPos_ = touch.position;
            SafeCall::ExectueAction(OnPointDown, firstPos_, "SinglePointEvent.OnPointDown");
            return;
        }
        // Beat never enters this state itself; it comes from SetState and holds back all events
        // until the screen is clear.
        case PointState::Error:
            if (count == 0) release();
            return;
        case PointState::Down: break;
    }
    // The count is tested first, so touch 0 is read only when it exists.
    if (count != 1 || Input::GetTouch(0).fingerId != fingerId_ || Input::GetTouch(0).phase == Engine::TouchPhase::Ended) {
        release();
        return;
    }
    const Limits& limits = Thresholds();
    const double heldFor = Engine::Time::realtimeSinceStartup() - pressTime_;
    const Vector2 position = Input::GetTouch(0).position;
    if ((position - lastPos_).sqrMagnitude() >= kMovedSq) {
        lastPos_ = position;
        if (isDrag_) {
            SafeCall::ExectueAction(OnDrag, lastPos_, "SinglePointEvent.OnDrag");
            return;
        }
        // This check runs only on a beat with movement. A finger that travels 10 pixels within
        // 0.05 s and then rests starts no drag until it moves again after 0.1 s.
        if (heldFor > limits.DragStartTime && Vector2::Distance(firstPos_, lastPos_) >= limits.DragStartSize) {
            isDrag_ = true;
            SafeCall::ExectueAction(OnDragStart, firstPos_, lastPos_ - firstPos_, "SinglePointEvent.OnDragStart");
            SafeCall::ExectueAction(OnDrag, lastPos_, "SinglePointEvent.OnDrag");
            return;
        }
        SafeCall::ExectueAction(OnPointMove, lastPos_, "SinglePointEvent.OnPointMove");
    }
    // Reached by a resting finger as well as after OnPointMove. The flag keeps the long press to
    // one report, yet a later move can still turn the press into a drag.
    if (!isDrag_ && !isLongPress_ && heldFor > limits.LongPressTime) {
        isLongPress_ = true;
        SafeCall::ExectueAction(OnLongPress, firstPos_, "SinglePointEvent.OnLongPress");
    }
}

void SinglePointEvent::release() {
    using Engine::Input;
    using Sys::SafeCall;
    state_ = PointState::Free;
    // Takes the final position if the finger is still listed first; otherwise the last one seen
    // stands. This must come before fingerId_ is cleared.
    if (Input::touchCount() > 0 && Input::GetTouch(0).fingerId == fingerId_) lastPos_ = Input::GetTouch(0).position;
    fingerId_ = -1;
    SafeCall::ExectueAction(OnPointUp, lastPos_, "SinglePointEvent.OnPointUp");
    // The drag is tested first because a long press that moved later has both flags set, and it
    // must still get its OnDragEnd.
    if (isDrag_)
        SafeCall::ExectueAction(OnDragEnd, lastPos_, "SinglePointEvent.OnDragEnd");
    else if (!isLongPress_)
        SafeCall::ExectueAction(OnClick, firstPos_, "SinglePointEvent.OnClick");
}

} // namespace Tech::Vesk::Client::Input
