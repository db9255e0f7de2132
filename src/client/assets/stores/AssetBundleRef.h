#pragma once

#include <memory>
#include <string>

#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client::Assets {

class AssetBundleWrapper;

/// A counted reference on a bundle: while one exists the bundle stays loaded.
/// There is no disposed flag: a second Dispose only runs the bundle's unload
/// check again.
class AssetBundleRef : public std::enable_shared_from_this<AssetBundleRef> {
public:
    using DisposeCallback = Delegate<void(const std::shared_ptr<AssetBundleRef>&)>;

    AssetBundleRef(std::string owner, std::shared_ptr<AssetBundleWrapper> target, DisposeCallback onDispose = {})
        : Owner(std::move(owner)), Target(std::move(target)), onDispose_(std::move(onDispose)) {}

    /// A free-form label of who holds the reference.
    std::string Owner;
    std::shared_ptr<AssetBundleWrapper> Target;

    /// Calls the dispose callback (guarded and logged).
    void Dispose();

private:
    DisposeCallback onDispose_;
};

} // namespace Tech::Vesk::Client::Assets
