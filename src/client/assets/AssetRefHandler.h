#pragma once
// AssetRefHandler: a one-slot holder that keeps at most one reference and
// releases the previous one when it is given another.

#include <memory>
#include <string_view>

#include "client/assets/AssetRef.h"

namespace Tech::Vesk::Client::Assets {

class AssetRefHandler {
public:
    AssetRefHandler() = default;
    AssetRefHandler(const AssetRefHandler&) = delete;
    AssetRefHandler& operator=(const AssetRefHandler&) = delete;
    /// Releases the held reference.
    ~AssetRefHandler() { Dispose(); }

    /// Loads `name` through AssetBus first, then releases the old target, so
    /// reloading the asset it holds never drops it to zero references.
    /// Returns the new target (null when the load failed).
    std::shared_ptr<AssetRef> Load(std::string_view name, const Engine::AssetType* assetType = nullptr);
    /// Releases the old target and holds `target`; returns it.
    std::shared_ptr<AssetRef> Set(std::shared_ptr<AssetRef> target);
    /// The target when its asset is alive; otherwise logs "Trying to get an
    /// empty asset" and returns null.
    std::shared_ptr<AssetRef> Get() const;
    /// The target itself, without checks (may be null).
    const std::shared_ptr<AssetRef>& Target() const noexcept { return target_; }
    /// The target's engine object, or null.
    std::shared_ptr<Engine::Object> Asset() const { return target_ ? target_->Asset() : nullptr; }
    bool IsEmpty() const noexcept { return target_ == nullptr; }
    /// Releases the target and empties the holder; a second call does nothing.
    void Dispose();

private:
    std::shared_ptr<AssetRef> target_;
};

} // namespace Tech::Vesk::Client::Assets
