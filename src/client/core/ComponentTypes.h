#pragma once
// One registration step for a component type, so that both layers find it:
// the engine by name (asset bundle templates, Instantiate, engine messages)
// and the framework by C++ type (the type registry: names, bases, ComUtils).
//
//   // in the code module's entry point, or at namespace scope in the .cpp that defines the type:
//   Client::RegisterComponentType<UpdateView, Engine::Component>("UpdateView")
//       .Field("speed", &UpdateView::speed, &UpdateView::setSpeed)
//       .Message("SetLoadedBundles", &UpdateView::SetLoadedBundles);
//
// T must be default-constructible (templates create it by name). The bases
// listed are declared to the type registry, the first being the primary one.

#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client {

/// Registers T under `name` with the engine's component registry and with its
/// bases in the type registry; returns the engine's builder for its fields
/// and messages. Throws std::logic_error when the name is registered already
/// (a type registers once, and a name names one type).
template <class T, class... Bases>
Engine::ComponentRegistry::Builder<T> RegisterComponentType(const std::string& name) {
    static_assert(std::is_base_of_v<Engine::Component, T>, "a component type derives from Engine::Component");
    static_assert(std::is_default_constructible_v<T>, "a component type is created by name, so it needs a default constructor");
    if (Engine::ComponentRegistry::Contains(name))
        throw std::logic_error("RegisterComponentType: the component type name '" + name + "' is registered already");
    Reflection::TypeRegistry::Register<T, Bases...>();
    Engine::ComponentRegistry::Register<T>(name);
    return Engine::ComponentRegistry::Describe<T>();
}

} // namespace Tech::Vesk::Client
