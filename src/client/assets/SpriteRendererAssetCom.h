#pragma once
// SpriteRendererAssetCom: an engine component that shows one sprite from a
// counted reference on its scene object's sprite renderer (added when there
// is none) and releases the reference when the sprite is replaced or the
// component is destroyed.

#include <memory>

#include "client/assets/AssetRefHandler.h"
#include "engine/Component.h"
#include "engine/SpriteRenderer.h"

namespace Tech::Vesk::Client::Assets {

class SpriteRendererAssetCom : public Engine::Component {
public:
    /// The renderer it drives: the cached one while alive, else the object's
    /// (added when missing).
    std::shared_ptr<Engine::SpriteRenderer> SpriteRenderer();
    void SetSpriteRenderer(std::shared_ptr<Engine::SpriteRenderer> renderer) { spriteRenderer_ = std::move(renderer); }

    /// The reference of the shown sprite, or null.
    const std::shared_ptr<AssetRef>& Asset() const noexcept { return assetHandler_.Target(); }
    /// Releases the shown sprite's reference, holds `asset` and shows its
    /// sprite (none for null).
    void SetAsset(std::shared_ptr<AssetRef> asset);

protected:
    void Awake() override { SpriteRenderer(); }
    void OnDestroy() override { assetHandler_.Dispose(); }

private:
    std::shared_ptr<Engine::SpriteRenderer> spriteRenderer_;
    AssetRefHandler assetHandler_;
};

} // namespace Tech::Vesk::Client::Assets
