#pragma once
// AssetInstance: one loaded asset and its outstanding references. Its owner
// (a bundle wrapper, the scene-object store) makes the first reference at
// once and frees the asset in the instance's dispose callback, which runs
// when the last reference is disposed (or on Dispose).

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "client/assets/AssetRef.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client::Assets {

class AssetInstance : public std::enable_shared_from_this<AssetInstance> {
public:
    using DisposeCallback = Delegate<void(const std::shared_ptr<AssetInstance>&)>;

    /// Held by std::shared_ptr: its references call back into it weakly.
    AssetInstance(std::string name, std::shared_ptr<Engine::Object> asset, DisposeCallback onDispose = {});
    AssetInstance(const AssetInstance&) = delete;
    AssetInstance& operator=(const AssetInstance&) = delete;

    const std::shared_ptr<Engine::Object>& Asset() const noexcept { return asset_; }
    /// The asset name it was loaded under.
    const std::string& Name() const noexcept { return name_; }
    bool IsDisposed() const noexcept { return isDisposed_; }
    /// Outstanding references.
    int RefCount() const noexcept { return static_cast<int>(refs_.size()); }

    /// A new reference to the asset, recorded until it is disposed (also on
    /// a disposed instance). Throws std::logic_error when the instance is not
    /// held by a std::shared_ptr.
    std::shared_ptr<AssetRef> NewRef();
    /// Forgets `r`; when it was the last reference of a live instance, the
    /// instance is disposed and its callback runs.
    void DelRef(const std::shared_ptr<AssetRef>& r);
    /// Once: marks the instance disposed and runs its callback; outstanding
    /// references keep pointing at the asset.
    void Dispose();

private:
    void disposeNow();

    std::string name_;
    std::shared_ptr<Engine::Object> asset_;
    DisposeCallback onDispose_;
    bool isDisposed_ = false;
    std::unordered_map<const AssetRef*, std::shared_ptr<AssetRef>> refs_;
};

} // namespace Tech::Vesk::Client::Assets
