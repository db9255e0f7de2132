#pragma once
// AssetBus: the single entry point for loading assets by name. It asks the
// installed IAssetSource and adds a few conversions (text, sprite, texture
// copy of a sprite). Main thread only.
//
//   AssetBus::SetSource(std::make_shared<NewAssetBundleSource>());
//   auto click = AssetBus::LoadAsset("click", Engine::AssetType::Of<Engine::AudioClip>());
//   std::optional<std::string> intro = AssetBus::LoadText("intro");

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/assets/AssetInstance.h"
#include "client/assets/AssetRef.h"
#include "client/assets/IAssetSource.h"
#include "lite/core/FacadeContext.h"

namespace Tech::Vesk::Client::Assets {

class AssetBus {
public:
    AssetBus() = delete;

    /// The facade's process-wide state, in one object (reset between tests).
    struct State {
        static constexpr FacadeInfo Facade{"AssetBus", FacadeLayer::Client, FacadeThreads::Main};
        std::shared_ptr<IAssetSource> source;  ///< null until game code sets one
        /// For game code's own use; the framework neither reads nor writes it.
        std::map<std::string, std::shared_ptr<AssetInstance>, std::less<>> assetObjs;
    };
    static State& state();

    /// The installed source, or null.
    static const std::shared_ptr<IAssetSource>& Source() { return state().source; }
    static void SetSource(std::shared_ptr<IAssetSource> source) { state().source = std::move(source); }
    static std::map<std::string, std::shared_ptr<AssetInstance>, std::less<>>& AssetObjs() { return state().assetObjs; }

    /// A new reference from the source, or null (logged).
    static std::shared_ptr<AssetRef> LoadAsset(std::string_view name, const Engine::AssetType* assetType = nullptr);
    /// The text of a text asset, or none; no reference stays held.
    static std::optional<std::string> LoadText(std::string_view name);
    /// LoadAsset with the sprite type.
    static std::shared_ptr<AssetRef> LoadSprite(std::string_view name);
    /// A reference to a texture: the asset itself when it is a texture, a
    /// pixel copy (kept in SceneObjectStore while referenced) when it is a
    /// sprite; null otherwise.
    static std::shared_ptr<AssetRef> LoadTexture2DData(std::string_view name);
    /// The source's listing, or "Empty asset source".
    static std::string Dump();
};

} // namespace Tech::Vesk::Client::Assets
