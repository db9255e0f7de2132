#include "engine/ComponentRegistry.h"

#include <map>

#include "engine/Component.h"
#include "engine/Debug.h"

namespace Engine {
namespace {

// Function-local, so registrations from static initialisers find it built.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& factories() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> table;
    return table;
}

} // namespace

bool ComponentRegistry::Register(std::string name, Factory factory) {
    if (!factory) return false;
    auto [it, added] = factories().try_emplace(std::move(name), std::move(factory));
    if (!added) Debug::LogWarning("Component type '" + it->first + "' is already registered");
    return added;
}

std::shared_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = factories().find(name);
    return it == factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Contains(std::string_view name) { return factories().find(name) != factories().end(); }

std::vector<std::string> ComponentRegistry::names() {
    std::vector<std::string> names;
    for (const auto& entry : factories()) names.push_back(entry.first);
    return names;
}

} // namespace Engine
