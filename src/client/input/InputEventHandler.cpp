#include "client/input/InputEventHandler.h"

#include "client/input/InputEventBus.h"
#include "engine/ComponentRegistry.h"

namespace Tech::Vesk::Client::Input {

// Templates and copies know the component by this name.
VESK_ENGINE_REGISTER_COMPONENT(InputEventHandler, "InputEventHandler");

void InputEventHandler::Start() {
    InputEventBus::RegisterHandler(std::static_pointer_cast<InputEventHandler>(shared_from_this()));
}

} // namespace Tech::Vesk::Client::Input
