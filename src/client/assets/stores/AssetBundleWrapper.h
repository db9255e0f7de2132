#pragma once
// AssetBundleWrapper: one bundle of the store. It loads the bundle on first
// use (after taking references on the bundles it depends on), keeps one
// AssetInstance per loaded asset, and unloads the bundle 10 seconds of real
// time after its last asset reference and bundle reference are gone,
// checking about once a second on the frame scheduler, then releases its
// dependencies, which start their own waits. A streamed-scene bundle
// unloads at once.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/assets/AssetInstance.h"
#include "client/assets/stores/AssetBundleRef.h"
#include "client/core/IOnFrame.h"
#include "engine/AssetBundle.h"

namespace Tech::Vesk::Client::Assets {

class AssetBundleWrapper : public IOnFrame, public std::enable_shared_from_this<AssetBundleWrapper> {
public:
    /// Seconds of real time a bundle stays loaded after its last use.
    static constexpr double kUnloadDelay = 10.0;

    /// Held by std::shared_ptr (the frame scheduler and references share it).
    AssetBundleWrapper(std::string name, std::vector<std::string> deps);

    const std::string& Name() const noexcept { return name_; }
    /// The loaded engine bundle, or null.
    const std::shared_ptr<Engine::AssetBundle>& AssetBundle() const noexcept { return assetBundle_; }
    const std::vector<std::string>& Deps() const noexcept { return deps_; }
    /// Outstanding bundle references and loaded asset instances.
    int RefCount() const noexcept { return static_cast<int>(refs_.size()); }
    int InstanceCount() const noexcept { return static_cast<int>(instances_.size()); }
    /// Whether the wrapper waits to unload.
    bool IsWaitingToUnload() const noexcept { return waiting_; }

    /// Loads the bundle if needed and returns a new bundle reference (also
    /// when loading failed).
    std::shared_ptr<AssetBundleRef> GetRef(std::string owner);
    /// A new reference to the asset `name` of `assetType` (null: any), or null.
    std::shared_ptr<AssetRef> GetAsset(std::string_view name, const Engine::AssetType* assetType);
    /// Appends the wrapper's lines to `out` when the bundle is loaded.
    void Dump(std::string& out) const;
    /// Unloads now, whatever still refers to the bundle.
    void ForceUnload();

    /// The unload check (frame scheduler).
    float OnFrame() override;
    std::string ToString() const override { return "AssetBundleWrapper(" + name_ + ")"; }

private:
    void load();
    void unload();
    void onRemoveRef(const std::shared_ptr<AssetBundleRef>& r);
    void onRemoveAsset(const std::shared_ptr<AssetInstance>& inst);
    bool canUnload() const { return instances_.empty() && refs_.empty(); }
    void checkUnload();

    std::string name_;
    std::vector<std::string> deps_;
    std::shared_ptr<Engine::AssetBundle> assetBundle_;
    std::unordered_map<std::string, std::shared_ptr<AssetInstance>> instances_;
    std::unordered_map<const AssetBundleRef*, std::shared_ptr<AssetBundleRef>> refs_;
    std::vector<std::shared_ptr<AssetBundleRef>> depRefs_;
    // Real time since start-up at which the last use ended. `waiting_` tells
    // whether the wait runs: the time itself may be 0 at start-up.
    double zeroRefTime_ = 0.0;
    bool waiting_ = false;
    bool isLoading_ = false;
};

} // namespace Tech::Vesk::Client::Assets
