/*
 * Scans the current touches on each Beat for a tap count of 2 and raises OnDoubleClick for the
 * first one found, with activeFinger_ remembering which finger was reported.
 */
#include "client/input/mobile/DoubleClickEvent.h"

#include "client/core/VeskEngine.h"
#include "engine/Input.h"
#include "lite/core/SafeCall.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Input {

VESK_TYPE(DoubleClickEvent, IInputEvent);

void DoubleClickEvent::Beat() {
    using Engine::Input;
    const int count = Input::touchCount();
    // While the reported finger still shows a tap count of 2 the whole beat ends here, so another
    // finger's double tap is not looked for meanwhile.
    if (activeFinger_ != -1) {
        for (int i = 0; i < count; ++i) {
            const Engine::Touch& touch = Input::GetTouch(i);
            if (touch.fingerId == activeFinger_ && touch.tapCount == 2) return;
        }
        activeFinger_ = -1;
    }
    for (int i = 0; i < count; ++i) {
        const Engine::Touch& touch = Input::GetTouch(i);
        if (touch.tapCount != 2) continue;
        activeFinger_ = touch.fingerId;
        const Vector2 at = VeskEngine::IsIOS() ? touch.position : touch.startPosition;
        Sys::SafeCall::ExectueAction(OnDoubleClick, at, "DoubleClickEvent.OnDoubleClick");
        return;
    }
}

} // namespace Tech::Vesk::Client::Input
