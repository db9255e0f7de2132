/*
 * Swaps the counted reference in a single slot: a change puts the new reference in place first and
 * disposes the old one after it, so code run by that Dispose already sees the new target.
 */
#include "client/assets/AssetRefHandler.h"

#include "client/assets/AssetBus.h"
#include "client/core/IsAlive.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Assets {

std::shared_ptr<AssetRef> AssetRefHandler::Load(std::string_view name, const Engine::AssetType* assetType) {
    auto loaded = AssetBus::LoadAsset(name, assetType);
    if (auto old = std::exchange(target_, loaded)) old->Dispose();
    return loaded;
}

std::shared_ptr<AssetRef> AssetRefHandler::Set(std::shared_ptr<AssetRef> target) {
    // Setting the reference that is already held must not dispose it, or the slot would keep a
    // disposed one.
    if (auto old = std::exchange(target_, target); old && old != target) old->Dispose();
    return target_;
}

std::shared_ptr<AssetRef> AssetRefHandler::Get() const {
    if (target_ && IsAlive(target_->Asset())) return target_;
    Logger::Log::Error("Trying to get an empty asset");
    return nullptr;
}

void AssetRefHandler::Dispose() {
    if (auto old = std::exchange(target_, nullptr)) old->Dispose();
}

} // namespace Tech::Vesk::Client::Assets
