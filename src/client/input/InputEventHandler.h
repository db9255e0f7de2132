#pragma once
// InputEventHandler: the component through which a scene object takes
// pointer gestures from InputEventBus. Each callback is optional; those
// that return bool say whether the handler takes the gesture (a press or a
// drag it takes makes it the target of the moves and the release). A copy
// made by Instantiate has no callbacks: they are code, set where the copy
// is made.
//
//   auto handler = tile->AddComponent<InputEventHandler>();
//   handler->OnClick = [this](MsgData& msg) { return Select(msg); };

#include "engine/Component.h"
#include "lite/core/Delegate.h"
#include "lite/msg/MsgData.h"

namespace Tech::Vesk::Client::Input {

class InputEventHandler : public Engine::Component {
public:
    using Accepting = Delegate<bool(Msg::MsgData&)>;
    using Following = Delegate<void(Msg::MsgData&)>;

    /// A press; true takes it and makes this the point target.
    Accepting OnPointDown;
    /// A move while this is the point target.
    Following OnPointMove;
    /// The release while this is the point target.
    Following OnPointUp;
    /// A click; true takes it.
    Accepting OnClick;
    /// A double click; true takes it.
    Accepting OnDoubleClick;
    /// A long press while this is the point target.
    Following OnLongPress;
    /// A drag start; true takes it and makes this the drag target.
    Accepting OnDragStart;
    /// A drag move while this is the drag target.
    Following OnDrag;
    /// The drag's end while this is the drag target.
    Following OnDragEnd;

protected:
    /// Sets the bus up (InputEventBus::RegisterHandler).
    void Start() override;
};

} // namespace Tech::Vesk::Client::Input
