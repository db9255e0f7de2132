/*
 * Turns registered type descriptors into live plugins in two passes: the first creates an object
 * per descriptor, the second calls InitPlugin on those that were made. The descriptors sit in a
 * process-wide list, while the plugins and the once-only flag sit in the facade's context. An
 * exception in either pass is logged and costs only the plugin that threw it.
 */
#include "client/core/VeskPlugins.h"

#include <exception>

#include "lite/core/Exception.h"
#include "lite/core/FacadeContext.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

namespace {

struct PluginsState {
    static constexpr FacadeInfo Facade{"VeskPlugins", FacadeLayer::Client, FacadeThreads::Main};
    std::vector<std::shared_ptr<IGamePlugin>> plugins;
    bool isInited = false;
};

PluginsState& state() { return FacadeContext<PluginsState>::Get(); }

// Filled while the program starts (VESK_GAME_PLUGIN); never destroyed, since
// registrations may come from static initialisers of any order.
std::vector<const Reflection::TypeDescriptor*>& factories() {
    static auto* registered = new std::vector<const Reflection::TypeDescriptor*>();
    return *registered;
}

} // namespace

void VeskPlugins::RegisterType(const Reflection::TypeDescriptor& type) { factories().push_back(&type); }

const std::vector<const Reflection::TypeDescriptor*>& VeskPlugins::Factories() { return factories(); }

const std::vector<std::shared_ptr<IGamePlugin>>& VeskPlugins::Plugins() { return state().plugins; }

void VeskPlugins::Init() {
    PluginsState& s = state();
    if (s.isInited) return;
    // Set before the work, so a plugin that calls Init from its constructor or InitPlugin returns
    // at once instead of creating everything twice.
    s.isInited = true;
    initSystemPlugin();
    // Starts only after the creation pass, so an InitPlugin can already find the other created
    // plugins through Plugins().
    callPluginsInitMethod();
}

void VeskPlugins::initSystemPlugin() {
    for (const Reflection::TypeDescriptor* type : factories()) {
        const std::string& name = type->QualifiedName();
        Log::Info("Add game plugin : " + name);
        try {
            if (!type->CanCreate()) throw VeskException("The type has no default constructor");
            auto object = type->CreateObject();
            auto plugin = type->As<IGamePlugin>(object);
            // Registration accepts unrelated types too; one that yields no IGamePlugin is dropped
            // here and the loop goes on.
            if (!plugin) {
                Log::Error(fmt::format("Type {0} not a IGamePlugin", name));
                continue;
            }
            state().plugins.push_back(std::move(plugin));
        } catch (...) {
            auto ex = std::current_exception();
            Log::Error(fmt::format("Create game plugin {0} error : ", name) + ExceptionMessage(ex), ex);
        }
    }
}

void VeskPlugins::callPluginsInitMethod() {
    for (const auto& plugin : state().plugins) {
        try {
            plugin->InitPlugin();
        } catch (...) {
            // The plugin stays in Plugins() even though its InitPlugin threw.
            auto ex = std::current_exception();
            Log::Error(fmt::format("Init game plugin {0} error : ", QualifiedTypeNameOf(*plugin)) + ExceptionMessage(ex),
                       ex);
        }
    }
}

} // namespace Tech::Vesk::Client
