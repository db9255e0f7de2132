/*
 * Runs a list of gesture recognisers once per pre-frame beat while subscribed to it. The
 * constructor subscribes and the destructor unsubscribes, because the beat's delegate is bound to
 * the bare this pointer. GetOrNewEvent reuses a matching recogniser or appends a new one.
 */
#include "client/input/InputEventManager.h"

#include <string>

#include "client/core/VeskEngine.h"
#include "lite/core/Exception.h"
#include "lite/core/TypeName.h"
#include "lite/core/TypeRegistry.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Input {

using Logger::Log;

InputEventManager::InputEventManager() { Start(); }

InputEventManager::~InputEventManager() { Stop(); }

void InputEventManager::Start() {
    if (isActive_) return;
    VeskEngine::BEAT_BY_PRE_FRAME.Add(Delegate<void()>::Bind<&InputEventManager::Beat>(this));
    isActive_ = true;
}

void InputEventManager::Stop() {
    if (!isActive_) return;
    // The delegate is built anew here, so it must bind the same method and object as in Start to
    // match the subscribed one.
    VeskEngine::BEAT_BY_PRE_FRAME.Remove(Delegate<void()>::Bind<&InputEventManager::Beat>(this));
    isActive_ = false;
}

std::shared_ptr<IInputEvent> InputEventManager::GetOrNewEvent(const Reflection::TypeDescriptor& type) {
    for (const auto& event : events_)
        if (Reflection::ObjectRef::Of(*event).CastTo(type)) return event;
    if (!type.IsA<IInputEvent>()) {
        Log::Error("Cannot make input event " + type.QualifiedName() + ": it is not an IInputEvent");
        return nullptr;
    }
    auto made = type.Create<IInputEvent>();
    if (!made) {
        Log::Error("Cannot make input event " + type.QualifiedName() + ": it has no default constructor");
        return nullptr;
    }
    events_.push_back(made);
    return made;
}

void InputEventManager::Beat() {
    // The size is read anew each turn and no iterator is kept, since a callback may append and
    // reallocate the list. If the first of three clears it, 1 < 0 fails and the pass ends.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const std::shared_ptr<IInputEvent> event = events_[i];  // a callback may clear the list
        try {
            event->Beat();
        } catch (...) {
            auto ex = std::current_exception();
            Log::Error("Input event " + QualifiedTypeNameOf(*event) + " beat error : " + ExceptionMessage(ex), ex);
        }
    }
}

} // namespace Tech::Vesk::Client::Input
