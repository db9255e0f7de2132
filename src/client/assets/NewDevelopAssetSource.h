#pragma once
// The development-mode asset source. Development builds index the project's
// asset folders and load through the engine's development asset database;
// device builds, like this one, have neither, so the source is inert: it
// loads nothing, and asking it to index a folder is logged as an error.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/assets/AssetInstance.h"
#include "client/assets/IAssetSource.h"
#include "lite/core/FacadeContext.h"

namespace Tech::Vesk::Client::Assets {

/// One indexed development asset.
struct DevelopAssetItem {
    std::string AssetPath;
    const Engine::AssetType* AssetType = nullptr;
    /// "[<type name>]<path>".
    std::string ToString() const { return "[" + Engine::AssetType::NameOf(AssetType) + "]" + AssetPath; }
};

class DevelopAssetStore {
public:
    DevelopAssetStore() = delete;

    /// The facade's process-wide state, in one object (reset between tests).
    struct State {
        static constexpr FacadeInfo Facade{"DevelopAssetStore", FacadeLayer::Client, FacadeThreads::Main};
        std::function<bool(std::string_view path)> ignorePathChecker;
        std::map<std::string, DevelopAssetItem, std::less<>> items;
        std::map<std::string, std::shared_ptr<AssetInstance>, std::less<>> instances;
    };
    static State& state();

    /// Null: a device build indexes nothing.
    static std::shared_ptr<AssetRef> Load(std::string_view name, const Engine::AssetType* assetType);
    /// Logs "Create EditorAssetSource must in editor mode".
    static void AddAssetPath(std::string_view assetPath);
    /// Empty.
    static std::string Dump() { return {}; }
    /// The dispose callback of its instances.
    static void removeInstance(const std::shared_ptr<AssetInstance>& instance);
};

class NewDevelopAssetSource : public IAssetSource {
public:
    NewDevelopAssetSource() = default;
    explicit NewDevelopAssetSource(std::string_view resPath);
    explicit NewDevelopAssetSource(const std::vector<std::string>& resPaths);

    std::shared_ptr<AssetRef> Load(std::string_view name, const Engine::AssetType* assetType) override;
    std::string Dump() override;
};

} // namespace Tech::Vesk::Client::Assets
