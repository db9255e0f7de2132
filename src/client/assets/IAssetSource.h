#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/assets/AssetRef.h"

namespace Tech::Vesk::Client::Assets {

/// Where AssetBus finds assets by name (in device builds, the asset bundles).
class IAssetSource {
public:
    virtual ~IAssetSource() = default;
    /// A new reference to the asset `name` of `assetType` (null: any type), or null.
    virtual std::shared_ptr<AssetRef> Load(std::string_view name, const Engine::AssetType* assetType) = 0;
    /// A text listing of what the source holds.
    virtual std::string Dump() = 0;
};

} // namespace Tech::Vesk::Client::Assets
