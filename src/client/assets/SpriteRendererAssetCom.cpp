/*
 * Ties a counted sprite reference to a sprite renderer: the holder takes the reference first, and
 * the renderer then shows the sprite read from it.
 */
#include "client/assets/SpriteRendererAssetCom.h"

#include "client/client_utils/EngineExtension.h"
#include "client/core/IsAlive.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"

namespace Tech::Vesk::Client::Assets {

VESK_ENGINE_REGISTER_COMPONENT(SpriteRendererAssetCom, "SpriteRendererAssetCom");

std::shared_ptr<Engine::SpriteRenderer> SpriteRendererAssetCom::SpriteRenderer() {
    if (IsAlive(spriteRenderer_)) return spriteRenderer_;
    spriteRenderer_ = Utils::EngineExtension::GetOrNewComponent<Engine::SpriteRenderer>(gameObject());
    return spriteRenderer_;
}

void SpriteRendererAssetCom::SetAsset(std::shared_ptr<AssetRef> asset) {
    assetHandler_.Set(asset);
    auto renderer = SpriteRenderer();
    // Without a live renderer the reference stays held, although nothing is shown.
    if (!IsAlive(renderer)) return;
    // Get logs an error on an empty holder, so a null asset, which just clears the sprite, must
    // not reach it.
    auto held = asset ? assetHandler_.Get() : nullptr;
    renderer->setSprite(held ? held->AsSprite() : nullptr);
}

} // namespace Tech::Vesk::Client::Assets
