/*
 * Turns the polled state of one mouse button into press, move, drag, long press and click events.
 * Beat records the press, then on each held beat tries drag, long press and move in that order,
 * and hands over to release() once the button is up. release() uses the flags set by Beat to
 * choose the closing event, and keeps the time and place of the last click to recognise a double
 * click. All buttons share one set of limits.
 */
#include "client/input/mouse/ButtonEvent.h"

#include <optional>

#include "client/core/GameTime.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "lite/core/FacadeContext.h"
#include "lite/core/SafeCall.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Input {

VESK_TYPE(IInputEvent);
VESK_TYPE(ButtonEvent, IInputEvent);
VESK_TYPE(LeftButtonEvent, ButtonEvent);
VESK_TYPE(RightButtonEvent, ButtonEvent);

namespace {

// Made from the screen's dots per inch at first use.
struct ButtonEventLimits {
    static constexpr FacadeInfo Facade{"ButtonEvent", FacadeLayer::Client, FacadeThreads::Main};
    std::optional<ButtonEvent::Limits> made;
};

std::optional<ButtonEvent::Limits>& limits() { return FacadeContext<ButtonEventLimits>::Get().made; }

} // namespace

ButtonEvent::Limits& ButtonEvent::Thresholds() {
    auto& made = limits();
    // At 160 dpi this gives 32 pixels for a double click and 8 for a drag start.
    if (!made) {
        const float dpi = Engine::Screen::dpi();
        made = Limits{};
        made->DoubleClickSize = dpi / 5.0f;
        made->DragStartSize = dpi / 20.0f;
    }
    return *made;
}

void ButtonEvent::ResetThresholds() { limits().reset(); }

// The limits are made with the first recogniser, when the screen is known.
ButtonEvent::ButtonEvent(int button) : button_(button) { Thresholds(); }

void ButtonEvent::Beat() {
    using Sys::SafeCall;
    const bool held = Engine::Input::GetMouseButton(button_);
    if (state_ == PointState::Free) {
        // A press shorter than the gap between two beats is not seen here, as only the button's
        // current state is read.
        if (!held) return;
        state_ = PointState::Down;
        firstPos_ = lastPos_ = Engine::Input::mousePosition();
        pressTime_ = Engine::Time::realtimeSinceStartup();
        isDrag_ = isLongPress_ = false;
        SafeCall::ExectueAction(OnPointDown, Vector2(firstPos_), "ButtonEvent.OnPointDown");
        return;
    }
    const Limits& limits = Thresholds();
    if (!held) {
        release(limits);
        return;
    }
    // Updated on every held beat, since the drag test and the events below all use it.
    lastPos_ = Engine::Input::mousePosition();
    if (isDrag_) {
        SafeCall::ExectueAction(OnDrag, Vector2(lastPos_), "ButtonEvent.OnDrag");
        return;
    }
    const double heldFor = Engine::Time::realtimeSinceStartup() - pressTime_;
    // Needs no movement on this beat: a mouse that jumped 10 pixels at 0.05 s and then rested
    // starts its drag once 0.1 s have passed. It stands before the long press check, so a long
    // press can still become a drag.
    if (heldFor > limits.DragStartTime && Vector3::Distance(firstPos_, lastPos_) >= limits.DragStartSize) {
        isDrag_ = true;
        SafeCall::ExectueAction(OnDragStart, Vector2(firstPos_), Vector2(lastPos_ - firstPos_), "ButtonEvent.OnDragStart");
        SafeCall::ExectueAction(OnDrag, Vector2(lastPos_), "ButtonEvent.OnDrag");
        return;
    }
    if (isLongPress_) return;  // nothing is reported after a long press
    if (heldFor <= limits.LongPressTime) {
        SafeCall::ExectueAction(OnPointMove, Vector2(lastPos_), "ButtonEvent.OnPointMove");
        return;
    }
    isLongPress_ = true;
    SafeCall::ExectueAction(OnLongPress, Vector2(firstPos_), "ButtonEvent.OnLongPress");
}

// Ends the press. The state is already Free when the listeners run, and OnPointUp comes before the
// event that says what the press was.
void ButtonEvent::release(const Limits& limits) {
    using Sys::SafeCall;
    lastPos_ = Engine::Input::mousePosition();
    state_ = PointState::Free;
    SafeCall::ExectueAction(OnPointUp, Vector2(lastPos_), "ButtonEvent.OnPointUp");
    if (isDrag_) {
        SafeCall::ExectueAction(OnDragEnd, Vector2(lastPos_), "ButtonEvent.OnDragEnd");
        return;
    }
    // Neither a drag nor a long press touches the stored click, so only real clicks can be the
    // first half of a double click.
    if (isLongPress_) return;
    const std::int64_t now = GameTime::GetMSTimeStamp();
    // Clicks are told apart by their release positions; both report the press.
    const std::int64_t since = now - lastClickTime_;
    // With the default 300 ms and 32 pixels at 160 dpi, releases 250 ms and 10 pixels apart make a
    // double click, while 400 ms apart makes two clicks. A negative span, from a clock set back,
    // never counts.
    if (lastClickTime_ > 0 && since >= 0 && since <= limits.DoubleClickTime &&
        Vector3::Distance(lastPos_, lastClickPos_) < limits.DoubleClickSize) {
        // Clearing the time makes a third quick click start afresh: three in a row give OnClick,
        // OnDoubleClick, OnClick.
        lastClickTime_ = 0;
        SafeCall::ExectueAction(OnDoubleClick, Vector2(firstPos_), "ButtonEvent.OnDoubleClick");
        return;
    }
    lastClickTime_ = now;
    lastClickPos_ = lastPos_;
    // Reported at once, without waiting for a possible second click, so a double click is preceded
    // by an OnClick.
    SafeCall::ExectueAction(OnClick, Vector2(firstPos_), "ButtonEvent.OnClick");
}

} // namespace Tech::Vesk::Client::Input
