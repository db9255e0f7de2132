#pragma once
// Component types by name, so asset bundles and the hot-update module can
// create components they only know by name.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Component;

/// Static facade over the name -> factory table (main thread or static
/// initialisation only).
class ComponentRegistry {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;

    /// Registers `factory` under `name`. A name that is already taken keeps
    /// its first factory: returns false and logs an engine warning.
    static bool Register(std::string name, Factory factory);

    /// Registers T (default-constructible) under `name`.
    template <class T>
    static bool Register(std::string name) {
        return Register(std::move(name), [] { return std::shared_ptr<Component>(std::make_shared<T>()); });
    }

    /// A new, unattached component of the type registered as `name`, or null.
    static std::shared_ptr<Component> Create(std::string_view name);
    static bool Contains(std::string_view name);
    /// Registered names in alphabetical order.
    static std::vector<std::string> names();
};

} // namespace Engine

#define VESK_ENGINE_CONCAT_(a, b) a##b
#define VESK_ENGINE_CONCAT(a, b) VESK_ENGINE_CONCAT_(a, b)

/// Registers `Type` under the name `Name` during static initialisation. The
/// translation unit must be linked in (static libraries drop unreferenced
/// object files), so library code should prefer explicit Register calls.
#define VESK_ENGINE_REGISTER_COMPONENT(Type, Name)                                  \
    static const bool VESK_ENGINE_CONCAT(veskEngineRegistered_, __LINE__) [[maybe_unused]] = \
        ::Engine::ComponentRegistry::Register<Type>(Name)
