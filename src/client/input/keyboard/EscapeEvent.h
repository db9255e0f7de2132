#pragma once
// EscapeEvent: the escape key (Android's back button) going down.

#include "client/input/IInputEvent.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client::Input {

class EscapeEvent : public IInputEvent {
public:
    Delegate<void()> OnEscape;

    void Beat() override;
};

} // namespace Tech::Vesk::Client::Input
