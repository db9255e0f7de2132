/*
 * Counts an asset's references by keeping them in a map, and tells the owner through a callback
 * when the last one is gone. A reference's own Dispose leads to DelRef here.
 */
#include "client/assets/AssetInstance.h"

#include <stdexcept>

namespace Tech::Vesk::Client::Assets {

AssetInstance::AssetInstance(std::string name, std::shared_ptr<Engine::Object> asset, DisposeCallback onDispose)
    : name_(std::move(name)), asset_(std::move(asset)), onDispose_(std::move(onDispose)) {}

std::shared_ptr<AssetRef> AssetInstance::NewRef() {
    auto self = weak_from_this().lock();
    if (!self) throw std::logic_error("AssetInstance " + name_ + ": make it with std::make_shared before NewRef");
    auto ref = std::make_shared<AssetRef>(name_, asset_, AssetRef::DisposeCallback::BindWeak<&AssetInstance::DelRef>(self));
    refs_.emplace(ref.get(), ref);
    return ref;
}

void AssetInstance::DelRef(const std::shared_ptr<AssetRef>& r) {
    if (!r) return;
    // Erasing returns 0 for a reference already forgotten, so a repeated call cannot dispose the
    // instance.
    if (refs_.erase(r.get()) == 0 || !refs_.empty() || isDisposed_) return;
    disposeNow();
}

void AssetInstance::Dispose() {
    if (isDisposed_) return;
    disposeNow();
}

void AssetInstance::disposeNow() {
    // Set before the callback, so that a nested Dispose or DelRef returns early.
    isDisposed_ = true;
    // The owner's callback may drop the owner's hold on this instance.
    auto keepAlive = weak_from_this().lock();
    if (onDispose_) onDispose_(keepAlive);
}

} // namespace Tech::Vesk::Client::Assets
