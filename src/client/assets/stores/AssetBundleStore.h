#pragma once
// AssetBundleStore: which bundles exist, which bundle holds which asset,
// and where each bundle's data is (a file path or bytes in memory). It
// hands out assets as counted references; NewAssetBundleSource forwards
// AssetBus loads to it. Main thread only.
//
//   AssetBundleStore::InitDesc(R"([{"name":"ui","deps":["common"],"assets":["icon"]},
//                                   {"name":"common","assets":["click"]}])");
//   AssetBundleStore::AddAssetBundleFile("ui", dir + "/ui.bundle");
//   AssetBundleStore::AddAssetBundleFile("common", dir + "/common.bundle");
//   auto icon = AssetBundleStore::Load("icon", Engine::AssetType::Of<Engine::Sprite>());
//
// Bundle names given to Init and InitDesc are expected in normal form
// (lower case, without ".assetbundle"); the registering and finding
// operations normalise the names they are given.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/assets/AssetRef.h"
#include "client/assets/stores/AssetBundleRef.h"
#include "client/assets/stores/AssetBundleWrapper.h"
#include "lite/core/FacadeContext.h"

namespace Tech::Vesk::Client::Assets {

class AssetBundleStore {
public:
    AssetBundleStore() = delete;

    /// Normalised bundle name -> file path, or empty for none.
    using PathFinder = std::function<std::string(const std::string& name)>;
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    /// The facade's process-wide state, in one object (reset between tests;
    /// Clear unloads the bundles first).
    struct State {
        static constexpr FacadeInfo Facade{"AssetBundleStore", FacadeLayer::Client, FacadeThreads::Main};
        std::vector<std::shared_ptr<AssetBundleWrapper>> assetBundles;    // in the order first stored
        std::unordered_map<std::string, size_t> bundleIndex;              // name -> position in assetBundles
        std::unordered_map<std::string, std::string> resMapping;          // asset name -> bundle name
        std::unordered_map<std::string, std::string> assetBundleFiles;    // normalised name -> path
        std::unordered_map<std::string, Bytes> assetBundleBytes;          // normalised name -> bytes
        PathFinder assetBundlePathFinder;
    };
    static State& state();

    /// Replaces the bundle table (dropping the old wrappers without
    /// unloading them) and the asset map; sets the path finder.
    static void Init(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundleInfo,
                     const std::unordered_map<std::string, std::string>& assetMap, PathFinder finder = {});
    /// Adds bundles and asset mappings from a JSON description: an array of
    /// {"name": ..., "deps": [...], "assets": [...]}.
    static void InitDesc(std::string_view text);

    /// Registers a bundle's file; an empty name or file name is ignored.
    /// Throws std::invalid_argument for a name already registered.
    static void AddAssetBundleFile(std::string_view name, std::string filename);
    /// Registers a bundle's bytes; an empty name or null data is ignored.
    /// Throws std::invalid_argument for a name already registered.
    static void AddAssetBundleBytes(std::string_view name, Bytes data);
    static void AddAssetBundleBytes(std::string_view name, std::vector<uint8_t> data) {
        AddAssetBundleBytes(name, std::make_shared<const std::vector<uint8_t>>(std::move(data)));
    }
    /// The registered path, else the path finder's answer, else empty.
    static std::string FindAssetBundleFile(std::string_view name);
    /// The registered bytes, or null.
    static Bytes FindAssetBundleBytes(std::string_view name);
    /// Whether FindAssetBundleFile gives a path for the bundle `name`.
    static bool HasAsset(std::string_view name) { return !FindAssetBundleFile(name).empty(); }

    /// Loads the bundle if needed and returns a new bundle reference, or
    /// null (logged) for an unknown bundle.
    static std::shared_ptr<AssetBundleRef> GetAssetBundleRef(std::string owner, std::string_view assetBundleName);
    /// A new reference to the asset `name` through its bundle, or null (logged).
    static std::shared_ptr<AssetRef> Load(std::string_view name, const Engine::AssetType* assetType);
    /// Force-unloads every bundle and empties every table; references still
    /// held then point at destroyed objects.
    static void Clear();
    /// For each loaded bundle, in the order stored: "<name>:", then a tab and
    /// the owner of each bundle reference, then "\t<asset> (<references>)"
    /// per asset instance (each group sorted), one line each.
    static std::string Dump();

    /// The wrapper of bundle `name` (exactly as stored), or null.
    static std::shared_ptr<AssetBundleWrapper> Find(std::string_view name);
    /// Lower case, without a trailing ".assetbundle"; empty stays empty.
    static std::string normalAssetBundleName(std::string_view name);

private:
    static void store(const std::shared_ptr<AssetBundleWrapper>& wrapper);
};

} // namespace Tech::Vesk::Client::Assets
