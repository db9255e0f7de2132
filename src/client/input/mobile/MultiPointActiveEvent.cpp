/*
 * Compares the touch count with the last one on each Beat and reports rises only: from 0, the
 * counts 1, 3, 2, 3 report 1, 3 and 3.
 */
#include "client/input/mobile/MultiPointActiveEvent.h"

#include "engine/Input.h"
#include "lite/core/SafeCall.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Input {

VESK_TYPE(MultiPointActiveEvent, IInputEvent);

void MultiPointActiveEvent::Beat() {
    const int count = Engine::Input::touchCount();
    if (count == count_) return;
    const bool grew = count > count_;
    count_ = count;
    if (grew) Sys::SafeCall::ExectueAction(OnMultiPointChange, count, "MultiPointActiveEvent.OnMultiPointChange");
}

} // namespace Tech::Vesk::Client::Input
