/*
 * Reads the wheel on each Beat and passes its vertical delta to OnScroll, sign and size unchanged;
 * horizontal scrolling is ignored.
 */
#include "client/input/mouse/ScrollEvent.h"

#include "engine/Input.h"
#include "lite/core/SafeCall.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Input {

VESK_TYPE(ScrollEvent, IInputEvent);

void ScrollEvent::Beat() {
    const float delta = Engine::Input::mouseScrollDelta().y;
    if (delta != 0.0f) Sys::SafeCall::ExectueAction(OnScroll, delta, "ScrollEvent.OnScroll");
}

} // namespace Tech::Vesk::Client::Input
