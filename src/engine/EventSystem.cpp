#include "engine/EventSystem.h"

namespace Engine {

std::shared_ptr<EventSystem> EventSystem::current() {
    for (auto& system : FindObjectsOfType<EventSystem>(false))
        if (system->isActiveAndEnabled()) return system;
    return nullptr;
}

} // namespace Engine
