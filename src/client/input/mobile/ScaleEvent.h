#pragma once
// ScaleEvent: a two-finger pinch. While the same two fingers stay on the
// screen, every change of the distance between them is reported in pixels
// (positive when they move apart); the first frame of a pinch reports
// nothing.

#include "client/input/IInputEvent.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client::Input {

class ScaleEvent : public IInputEvent {
public:
    Delegate<void(float)> OnScale;

    void Beat() override;

private:
    int finger1_ = -1;
    int finger2_ = -1;
    float len_ = 0.0f;  // the last distance, pixels
};

} // namespace Tech::Vesk::Client::Input
