/*
 * Polls the engine on each Beat and raises OnEscape on the beat in which the Escape key goes down.
 */
#include "client/input/keyboard/EscapeEvent.h"

#include "engine/Input.h"
#include "lite/core/SafeCall.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Input {

VESK_TYPE(EscapeEvent, IInputEvent);

void EscapeEvent::Beat() {
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) Sys::SafeCall::ExectueAction(OnEscape, "EscapeEvent.OnEscape");
}

} // namespace Tech::Vesk::Client::Input
