#pragma once
// IInputEvent: a gesture recogniser. InputEventManager calls Beat once per
// frame on the pre-frame beat; the recogniser polls the engine's input
// state (engine/Input.h), moves its state machine on and calls the
// callbacks its owner set (each optional, each guarded).

namespace Tech::Vesk::Client::Input {

class IInputEvent {
public:
    virtual ~IInputEvent() = default;
    /// One frame of recognition.
    virtual void Beat() = 0;
};

/// Where a press of a mouse button or one finger stands.
enum class PointState {
    Free = 0,   ///< nothing pressed
    Down = 1,   ///< pressed
    Error = 2,  ///< one finger: released once no touch remains (never entered by the recogniser itself)
};

} // namespace Tech::Vesk::Client::Input
