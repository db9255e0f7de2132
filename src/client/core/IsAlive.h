#pragma once
// IsAlive: the one test for "absent" in the framework and in game code.
//
//   IsAlive(gameObject)   // an engine object: non-null and not destroyed by the engine
//   IsAlive(entity)       // a destroyable (IDestroyable): non-null and not Destroy()ed
//   IsAlive(weakRef)      // a weak reference: its target still exists, and is alive by the above
//
// There is no form for a raw pointer: a pointer to an object that has been
// freed cannot be asked anything, so the question must be put to a shared or
// weak reference, which knows.

#include <memory>
#include <type_traits>

#include "engine/Object.h"
#include "lite/core/IDestroyable.h"

namespace Tech::Vesk {

/// False for null; for an engine object or a destroyable, false once it is
/// destroyed; true otherwise.
template <class T>
bool IsAlive(const std::shared_ptr<T>& object) {
    if (!object) return false;
    if constexpr (std::is_base_of_v<Engine::Object, T>) return !object->isDestroyed();
    else if constexpr (std::is_base_of_v<Sys::IDestroyable, T>) return !object->IsDestroyed();
    else return true;
}

/// IsAlive of the target, while it exists.
template <class T>
bool IsAlive(const std::weak_ptr<T>& object) {
    return IsAlive(object.lock());
}

/// Refused: a raw pointer may point at a freed object. Ask a std::shared_ptr
/// or a std::weak_ptr instead.
template <class T>
bool IsAlive(const T* object) = delete;

} // namespace Tech::Vesk
