#pragma once
// DoubleClickEvent: a double tap, from the engine's tap counts. The first
// touch with a tap count of 2 is reported once, with its current position
// on iOS and the position where it began elsewhere; the same touch is not
// reported again while it stays on the screen.

#include "client/core/Vectors.h"
#include "client/input/IInputEvent.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client::Input {

class DoubleClickEvent : public IInputEvent {
public:
    Delegate<void(Vector2)> OnDoubleClick;

    void Beat() override;

private:
    int activeFinger_ = -1;  // the double tap already reported, -1 for none
};

} // namespace Tech::Vesk::Client::Input
