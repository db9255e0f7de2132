#include "client/core/VeskPlugins.h"

#include <exception>

#include "lite/core/Exception.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

void VeskPlugins::Init() {
    initSystemPlugin();
    callPluginsInitMethod();
}

void VeskPlugins::initSystemPlugin() {
    for (const Reflection::TypeDescriptor* type : factories_) {
        const std::string& name = type->QualifiedName();
        Log::Info("Add game plugin : " + name);
        try {
            if (!type->CanCreate()) throw VeskException("The type has no default constructor");
            auto object = type->CreateObject();
            auto plugin = type->As<IGamePlugin>(object);
            if (!plugin) {
                Log::Error(fmt::format("Type {0} not a IGamePlugin", name));
                continue;
            }
            plugins_.push_back(std::move(plugin));
        } catch (...) {
            auto ex = std::current_exception();
            Log::Error(fmt::format("Create game plugin {0} error : ", name) + ExceptionMessage(ex), ex);
        }
    }
}

void VeskPlugins::callPluginsInitMethod() {
    for (const auto& plugin : plugins_) {
        try {
            plugin->InitPlugin();
        } catch (...) {
            auto ex = std::current_exception();
            Log::Error(fmt::format("Init game plugin {0} error : ", QualifiedTypeNameOf(*plugin)) + ExceptionMessage(ex),
                       ex);
        }
    }
}

} // namespace Tech::Vesk::Client
