#pragma once
// ScrollEvent: the mouse wheel. OnScroll hears the frame's vertical wheel
// delta whenever it is not 0.

#include "client/input/IInputEvent.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client::Input {

class ScrollEvent : public IInputEvent {
public:
    Delegate<void(float)> OnScroll;

    void Beat() override;
};

} // namespace Tech::Vesk::Client::Input
