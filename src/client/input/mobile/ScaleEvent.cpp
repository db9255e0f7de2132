/*
 * Measures the distance between two touches on each Beat and raises OnScale with the difference
 * from the stored one: 100 then 130 pixels reports 30.
 */
#include "client/input/mobile/ScaleEvent.h"

#include "client/core/Vectors.h"
#include "engine/Input.h"
#include "lite/core/SafeCall.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Input {

VESK_TYPE(ScaleEvent, IInputEvent);

void ScaleEvent::Beat() {
    using Engine::Input;
    if (Input::touchCount() != 2) {
        // Forgetting the ids makes the next pinch store its own starting distance instead of
        // reporting a jump from the old one.
        finger1_ = finger2_ = -1;
        return;
    }
    const Engine::Touch& a = Input::GetTouch(0);
    const Engine::Touch& b = Input::GetTouch(1);
    const float distance = Vector2::Distance(a.position, b.position);
    if (a.fingerId != finger1_ || b.fingerId != finger2_) {
        finger1_ = a.fingerId;
        finger2_ = b.fingerId;
        len_ = distance;
        return;
    }
    if (distance == len_) return;
    const float change = distance - len_;
    len_ = distance;
    Sys::SafeCall::ExectueAction(OnScale, change, "ScaleEvent.OnScale");
}

} // namespace Tech::Vesk::Client::Input
