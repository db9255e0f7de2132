/*
 * Loads one bundle on demand and tracks its use in two tables, refs_ for bundle references and
 * instances_ for assets. GetRef and GetAsset both go through load, which takes references on the
 * dependencies first. Disposals come back through onRemoveRef and onRemoveAsset, which end in
 * checkUnload; once both tables are empty it unloads a streamed-scene bundle at once and otherwise
 * lets OnFrame watch the delay. Unloading disposes the dependency references, so the same path
 * then runs in those wrappers.
 */
#include "client/assets/stores/AssetBundleWrapper.h"

#include <fmt/format.h>

#include <algorithm>

#include "client/assets/stores/AssetBundleStore.h"
#include "client/assets/stores/SceneReference.h"
#include "client/core/FrameBus.h"
#include "client/core/IsAlive.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "lite/core/Exception.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Assets {

using Logger::Log;

AssetBundleWrapper::AssetBundleWrapper(std::string name, std::vector<std::string> deps)
    : name_(std::move(name)), deps_(std::move(deps)) {}

std::shared_ptr<AssetBundleRef> AssetBundleWrapper::GetRef(std::string owner) {
    load();
    auto ref = std::make_shared<AssetBundleRef>(
        std::move(owner), shared_from_this(),
        AssetBundleRef::DisposeCallback::BindWeak<&AssetBundleWrapper::onRemoveRef>(weak_from_this()));
    // The table holds the reference strongly, so it counts as in use until its disposal reaches
    // onRemoveRef, even if the caller drops its own pointer.
    refs_.emplace(ref.get(), ref);
    return ref;
}

void AssetBundleWrapper::load() {
    // isLoading_ breaks dependency cycles: if ui needs common and common needs ui, the inner load
    // of ui returns here instead of recursing without end.
    if (assetBundle_ || isLoading_) return;
    isLoading_ = true;
    for (const auto& dep : deps_)
        if (auto ref = AssetBundleStore::GetAssetBundleRef("[AB]" + name_, dep)) depRefs_.push_back(std::move(ref));
    const std::string path = AssetBundleStore::FindAssetBundleFile(name_);
    // A path wins over registered bytes: the bytes are looked up only when there is no path, and a
    // file that fails to load does not fall back to them.
    if (!path.empty()) {
        Log::Debug("Load AssetBundle " + name_ + " from " + path);
        assetBundle_ = Engine::AssetBundle::LoadFromFile(path);
    } else if (auto bytes = AssetBundleStore::FindAssetBundleBytes(name_)) {
        assetBundle_ = Engine::AssetBundle::LoadFromMemory(*bytes);
    }
    if (!assetBundle_) {
        Log::Error("Load AssetBundle fail : " + path);
        // There is no bundle to unload, but the dependency references taken above must be given
        // back. A later load tries again.
        unload();
    }
    isLoading_ = false;
}

std::shared_ptr<AssetRef> AssetBundleWrapper::GetAsset(std::string_view name, const Engine::AssetType* assetType) {
    if (name.empty()) {
        Log::Error("Asset name is empty");
        return nullptr;
    }
    load();
    if (!assetBundle_) return nullptr;
    const std::string key(name);
    // One instance is kept per name, so a repeated request only adds a reference; a live asset of
    // another type gives null and is not loaded again.
    if (auto it = instances_.find(key); it != instances_.end()) {
        auto instance = it->second;
        if (IsAlive(instance->Asset())) {
            if (!assetType || assetType->IsInstance(*instance->Asset())) return instance->NewRef();
            Log::Warn(fmt::format("Cannot convert {0} from {1} to expected type {2}", name,
                                  Engine::AssetClassName(instance->Asset().get()), Engine::AssetType::NameOf(assetType)));
            return nullptr;
        }
        // The engine destroyed the asset (the bundle was force-unloaded, for
        // example): drop the stale instance and load the asset anew below.
        instance->Dispose();
        instances_.erase(key);
        // Dispose can lead through onRemoveAsset to checkUnload, which drops a streamed-scene
        // bundle at once if this was its last use, so the pointer is tested again.
        if (!assetBundle_) return nullptr;
    }
    std::shared_ptr<Engine::Object> asset;
    if (assetBundle_->isStreamedSceneAssetBundle()) {
        asset = Engine::DataObject::Create<SceneReference>(key);
    } else {
        asset = assetBundle_->LoadAsset(name, assetType);
        if (!asset) {
            Log::Warn(fmt::format("Cannot find Asset : {0} in AssetBundle:{1} with {2}", name, name_,
                                  Engine::AssetType::NameOf(assetType)));
            return nullptr;
        }
    }
    // The wrapper owns the instance, so the callback is bound weakly; a strong binding would form
    // a cycle.
    auto instance = std::make_shared<AssetInstance>(
        key, asset, AssetInstance::DisposeCallback::BindWeak<&AssetBundleWrapper::onRemoveAsset>(weak_from_this()));
    instances_[key] = instance;
    return instance->NewRef();
}

void AssetBundleWrapper::onRemoveAsset(const std::shared_ptr<AssetInstance>& inst) {
    if (!inst) return;
    const auto& asset = inst->Asset();
    if (IsAlive(asset)) {
        if (std::dynamic_pointer_cast<SceneReference>(asset)) {
            Engine::Destroy(asset);
        } else if (!std::dynamic_pointer_cast<Engine::GameObject>(asset)) {
            // Templates are not unloaded one by one; they go with the bundle.
            try {
                // A failure is only logged, so the bookkeeping below still runs and the bundle can
                // still unload.
                Engine::Resources::UnloadAsset(asset);
            } catch (...) {
                auto ex = std::current_exception();
                Log::Error("Unload Asset:" + inst->Name() + " error : " + ExceptionMessage(ex), ex);
            }
        }
    }
    // The pointer comparison keeps a late disposal from erasing a newer instance stored under the
    // same name.
    if (auto it = instances_.find(inst->Name()); it != instances_.end() && it->second == inst) instances_.erase(it);
    checkUnload();
}

void AssetBundleWrapper::onRemoveRef(const std::shared_ptr<AssetBundleRef>& r) {
    if (r) refs_.erase(r.get());
    checkUnload();
}

void AssetBundleWrapper::checkUnload() {
    if (!canUnload()) return;
    if (assetBundle_ && assetBundle_->isStreamedSceneAssetBundle()) {
        unload();
        return;
    }
    zeroRefTime_ = Engine::Time::realtimeSinceStartup();
    waiting_ = true;
    FrameBus::Add(shared_from_this(), false);
}

float AssetBundleWrapper::OnFrame() {
    if (!waiting_) return -1.0f;
    // Taking a reference during the wait does not cancel it directly; this check does.
    if (!canUnload()) {
        waiting_ = false;
        return -1.0f;
    }
    // With the last use at 100 s, a check at 110 s still waits (100 < 100 is false) and one at
    // 110.5 s unloads.
    if (zeroRefTime_ < Engine::Time::realtimeSinceStartup() - kUnloadDelay) {
        waiting_ = false;
        unload();
        return -1.0f;
    }
    return 1.0f;
}

void AssetBundleWrapper::unload() {
    if (!depRefs_.empty()) {
        // Moved out first because disposal runs callbacks in other wrappers, which in a dependency
        // cycle can lead back into this method.
        auto deps = std::move(depRefs_);
        depRefs_.clear();
        for (const auto& ref : deps) ref->Dispose();
    }
    if (!assetBundle_) return;
    Log::Debug("Unload AssetBundle : " + name_);
    auto bundle = std::move(assetBundle_);
    assetBundle_ = nullptr;
    bundle->Unload(true);
}

// Leaves refs_ and instances_ as they are; a later GetAsset finds the dead asset there and loads
// it anew.
void AssetBundleWrapper::ForceUnload() {
    waiting_ = false;
    unload();
    FrameBus::Remove(this);
}

void AssetBundleWrapper::Dump(std::string& out) const {
    if (!assetBundle_) return;
    // Both tables are hashed: sorted lines keep the listing stable.
    std::vector<std::string> owners;
    for (const auto& [key, ref] : refs_) owners.push_back(ref->Owner);
    std::sort(owners.begin(), owners.end());
    std::vector<std::string> names;
    for (const auto& [name, instance] : instances_) names.push_back(name);
    std::sort(names.begin(), names.end());
    out += name_ + ":\n";
    for (const auto& owner : owners) out += "\t" + owner + "\n";
    for (const auto& name : names) out += fmt::format("\t{0} ({1})\n", name, instances_.at(name)->RefCount());
}

} // namespace Tech::Vesk::Client::Assets
