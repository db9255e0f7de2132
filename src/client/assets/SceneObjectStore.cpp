/*
 * Keeps run-time objects in a map by name, each wrapped in an instance that hands out counted
 * references. NewAsset binds removeInstance as the dispose callback of the instance; that call
 * destroys the engine object and drops the map entry, which frees the name for another object.
 */
#include "client/assets/SceneObjectStore.h"

#include <stdexcept>

#include "client/core/IsAlive.h"
#include "lite/core/Exception.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Assets {

using Logger::Log;

SceneObjectStore::State& SceneObjectStore::state() {
    return FacadeContext<State>::Get();
}

std::shared_ptr<AssetRef> SceneObjectStore::Find(std::string_view name) {
    auto& instances = state().instances;
    auto it = instances.find(name);
    return it == instances.end() ? nullptr : it->second->NewRef();
}

std::shared_ptr<AssetRef> SceneObjectStore::NewAsset(const std::string& name, const std::shared_ptr<Engine::Object>& obj) {
    if (!IsAlive(obj)) return nullptr;
    auto& instances = state().instances;
    if (instances.contains(name))
        throw std::invalid_argument("SceneObjectStore: an object is already stored under '" + name + "'");
    auto instance = std::make_shared<AssetInstance>(
        name, obj, AssetInstance::DisposeCallback::Bind<&SceneObjectStore::removeInstance>());
    instances.emplace(name, instance);
    return instance->NewRef();
}

void SceneObjectStore::removeInstance(const std::shared_ptr<AssetInstance>& instance) {
    if (!instance) return;
    if (IsAlive(instance->Asset())) {
        // A destroy that throws is logged and does not stop the erase below, so the name is freed
        // either way.
        try {
            Engine::Destroy(instance->Asset());
        } catch (...) {
            auto ex = std::current_exception();
            Log::Error("Destroy Asset:" + instance->Name() + " error : " + ExceptionMessage(ex), ex);
        }
    }
    auto& instances = state().instances;
    // The pointer is compared as well as the name, so a callback from an instance that is no
    // longer stored cannot erase another one under the same name.
    if (auto it = instances.find(instance->Name()); it != instances.end() && it->second == instance) instances.erase(it);
}

} // namespace Tech::Vesk::Client::Assets
