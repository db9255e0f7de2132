/*
 * Finds scene objects, globally or below a given node, and builds the names used in messages about
 * them. A miss returns null and is logged only when the caller asked for it; the component
 * templates in the header build on these look-ups and report through logMissingComponent.
 */
#include "client/client_utils/EngineUtils.h"
#include "client/core/IsAlive.h"

#include <vector>

namespace Tech::Vesk::Client::Utils {

using Logger::Log;

namespace {
// Cuts after the last "::", so "A::B::C" becomes "C"; a name without one is returned whole.
std::string shortName(const std::string& qualified) {
    const auto colons = qualified.rfind("::");
    return colons == std::string::npos ? qualified : qualified.substr(colons + 2);
}
} // namespace

std::shared_ptr<Engine::GameObject> EngineUtils::FindSceneObject(std::string_view name, bool required) {
    auto go = Engine::GameObject::Find(name);
    if (!go && required) Log::Error("Cannot find SceneObject : " + std::string(name));
    return go;
}

std::shared_ptr<Engine::GameObject> EngineUtils::FindSceneObject(const std::shared_ptr<Engine::GameObject>& t,
                                                                 std::string_view name, bool required) {
    // A null or destroyed `t` counts as an ordinary miss, so `required` still decides whether it
    // is logged.
    auto go = IsAlive(t) ? t->FindChild(name) : nullptr;
    if (!go && required) Log::Error("Cannot find SceneObject : " + std::string(name) + " at " + (t ? t->name() : ""));
    return go;
}

void EngineUtils::logMissingComponent(const std::string& typeName, const Engine::GameObject* go) {
    if (!go) Log::Error("Get component " + shortName(typeName) + " error, SceneObject is null");
    else Log::Error("Get component " + shortName(typeName) + " error at " + Describe(go));
}

std::string EngineUtils::GetFullName(const Engine::GameObject* tf) {
    if (!tf) return {};
    std::vector<const Engine::GameObject*> chain;
    std::shared_ptr<Engine::GameObject> parent;
    chain.push_back(tf);
    // Nodes are gathered from the leaf upwards and then read in reverse: a leaf C under B under
    // root A gives "A.B.C".
    for (parent = tf->parent(); parent; parent = parent->parent()) chain.push_back(parent.get());
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '.';
        out += (*it)->name();
    }
    return out;
}

std::string EngineUtils::Describe(const Engine::GameObject* go) {
    return go ? go->name() + " (GameObject)" : std::string("null");
}

} // namespace Tech::Vesk::Client::Utils
