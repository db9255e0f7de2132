#pragma once
// MultiPointActiveEvent: the number of fingers on the screen. A rise is
// reported with the new count; a fall is only noted.

#include "client/input/IInputEvent.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client::Input {

class MultiPointActiveEvent : public IInputEvent {
public:
    MultiPointActiveEvent() = default;
    /// Starts from `count` fingers.
    explicit MultiPointActiveEvent(int count) : count_(count) {}

    Delegate<void(int)> OnMultiPointChange;

    void Beat() override;

    int Count() const noexcept { return count_; }

private:
    int count_ = 0;
};

} // namespace Tech::Vesk::Client::Input
