#pragma once
// The engine's own test for "absent", for its internals. Framework and game
// code use Tech::Vesk::IsAlive (client/core/IsAlive.h). Not part of the
// public interface.

#include <memory>

namespace Engine::detail {

/// True when `object` is non-null and the engine has not destroyed it.
template <class T>
bool alive(const std::shared_ptr<T>& object) noexcept {
    return object && !object->isDestroyed();
}

} // namespace Engine::detail
