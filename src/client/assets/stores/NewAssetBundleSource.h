#pragma once

#include "client/assets/IAssetSource.h"
#include "client/assets/stores/AssetBundleStore.h"

namespace Tech::Vesk::Client::Assets {

/// The asset source of device builds: loads through AssetBundleStore.
class NewAssetBundleSource : public IAssetSource {
public:
    std::shared_ptr<AssetRef> Load(std::string_view name, const Engine::AssetType* assetType) override {
        return AssetBundleStore::Load(name, assetType);
    }
    std::string Dump() override { return AssetBundleStore::Dump(); }
};

} // namespace Tech::Vesk::Client::Assets
