#pragma once
// DoublePointEvent: a two-finger drag, followed at the midpoint of the two
// fingers. Not wired by the input event dispatcher; game code can add it to
// the manager (InputEventManager::GetOrNewEvent<DoublePointEvent>()).
//
// Two fingers touching begin it (OnPointDown); each move of their midpoint
// is an OnDrag; a change of the fingers ends it (OnPointUp, then OnDragEnd
// at the last midpoint), after which it waits until at most one finger is
// left before it can begin again.

#include "client/core/Vectors.h"
#include "client/input/IInputEvent.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client::Input {

class DoublePointEvent : public IInputEvent {
public:
    enum class PointState { Free = 0, Down = 1, WaitFree = 2 };

    Delegate<void(Vector2)> OnPointDown;
    Delegate<void(Vector2)> OnPointUp;
    Delegate<void(Vector2)> OnDrag;
    Delegate<void(Vector2)> OnDragEnd;

    void Beat() override;

    PointState State() const noexcept { return state_; }

private:
    PointState state_ = PointState::Free;
    int finger1_ = -1;
    int finger2_ = -1;
    Vector2 lastPostion_;  // the last midpoint
};

} // namespace Tech::Vesk::Client::Input
