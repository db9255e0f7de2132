#pragma once
// The UI event system: the component that routes pointer input to the UI,
// one per running application, with the input module that feeds it from
// the standalone (mouse, touch, keyboard) input.

#include <memory>

#include "engine/Component.h"

namespace Engine {

class EventSystem final : public Component {
public:
    /// The first live event system that is active and enabled, or null.
    static std::shared_ptr<EventSystem> current();
};

class StandaloneInputModule final : public Component {};

} // namespace Engine
