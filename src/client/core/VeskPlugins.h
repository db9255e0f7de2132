#pragma once
// Game plugins: objects that a game module declares and that the engine
// driver creates and initialises once per process, in registration order, at
// its first start (a driver started again after its object was destroyed
// sets up no plugin twice).
//
//   VeskPlugins::Register<MyPlugin>();          // before VeskEngine::Start
//   VESK_GAME_PLUGIN(MyGame::MyPlugin);         // or at namespace scope in one .cpp
//
// Registrations from several translation units have no defined order between
// them; a game that cares registers explicitly. The registrations are the
// program's own and are never reset; the plugins made from them are run state
// (the facade's context).

#include <memory>
#include <type_traits>
#include <vector>

#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client {

/// A game plugin: initialised once during start-up.
class IGamePlugin {
public:
    virtual ~IGamePlugin() = default;
    virtual void InitPlugin() = 0;
};

class VeskPlugins {
public:
    VeskPlugins() = delete;

    /// Registers the plugin type T (created with its default constructor).
    template <class T>
    static void Register() {
        if constexpr (std::is_base_of_v<IGamePlugin, T>) Reflection::TypeRegistry::Register<T, IGamePlugin>();
        RegisterType(Reflection::TypeOf<T>());
    }
    /// Registers a type known only at run time, e.g. found by name in a game
    /// module; a type that is not an IGamePlugin is refused when plugins are made.
    static void RegisterType(const Reflection::TypeDescriptor& type);
    /// The registered plugin types, in registration order.
    static const std::vector<const Reflection::TypeDescriptor*>& Factories();

    /// The created plugins, in creation order.
    static const std::vector<std::shared_ptr<IGamePlugin>>& Plugins();

    /// Once per process: creates every registered plugin, then initialises
    /// each; both guarded. Later calls do nothing.
    static void Init();

private:
    static void initSystemPlugin();
    static void callPluginsInitMethod();
};

} // namespace Tech::Vesk::Client

#define VESK_GAME_PLUGIN_CONCAT2(a, b) a##b
#define VESK_GAME_PLUGIN_CONCAT(a, b) VESK_GAME_PLUGIN_CONCAT2(a, b)
/// Registers a plugin type when the program starts.
#define VESK_GAME_PLUGIN(Type)                                                         \
    static const bool VESK_GAME_PLUGIN_CONCAT(veskGamePlugin_, __LINE__) = [] {        \
        ::Tech::Vesk::Client::VeskPlugins::Register<Type>();                           \
        return true;                                                                   \
    }()
