/*
 * Answers every load with null; the source object only forwards to the static functions of the
 * store. The constructors differ: a single path is passed on and ends in a logged error, while a
 * list of paths is ignored without a log line.
 */
#include "client/assets/NewDevelopAssetSource.h"

#include "client/core/IdentityHash.h"
#include "client/core/IsAlive.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Assets {

using Logger::Log;

DevelopAssetStore::State& DevelopAssetStore::state() {
    return FacadeContext<State>::Get();
}

std::shared_ptr<AssetRef> DevelopAssetStore::Load(std::string_view, const Engine::AssetType*) { return nullptr; }

void DevelopAssetStore::AddAssetPath(std::string_view) { Log::Error("Create EditorAssetSource must in editor mode"); }

void DevelopAssetStore::removeInstance(const std::shared_ptr<AssetInstance>& instance) {
    if (!instance) return;
    state().instances.erase(instance->Name());
    const auto& asset = instance->Asset();
    // Nothing here destroys the engine object: the instance leaves the map, and a line is logged
    // if its asset is still alive, since the text reads the class name from the object.
    if (IsAlive(asset))
        Log::Debug("Destroy asset instance " + instance->Name() + " (" + Engine::AssetClassName(asset.get()) + "@" +
                   std::to_string(IdentityHashCode(asset.get())) + ")");
}

NewDevelopAssetSource::NewDevelopAssetSource(std::string_view resPath) { DevelopAssetStore::AddAssetPath(resPath); }

NewDevelopAssetSource::NewDevelopAssetSource(const std::vector<std::string>&) {}

std::shared_ptr<AssetRef> NewDevelopAssetSource::Load(std::string_view name, const Engine::AssetType* assetType) {
    return DevelopAssetStore::Load(name, assetType);
}

std::string NewDevelopAssetSource::Dump() { return DevelopAssetStore::Dump(); }

} // namespace Tech::Vesk::Client::Assets
