/*
 * Shows one cell's tile and lets it fall. The tile's resting place is fixed by Place; Drop raises
 * it by lift_, Fall lowers lift_ to zero over the frames, and show writes the sum to the scene
 * object.
 */
#include "TileCom.h"

#include <algorithm>

#include "client/entity/GameEntity.h"
#include "client/entity/SceneObjectCom.h"
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"

namespace Game {

using Tech::Vesk::Client::Entity::GameEntity;
using Tech::Vesk::Client::Entity::SceneObjectCom;

void TileCom::OnInit(const std::shared_ptr<GameEntity>& entity) {
    AEntityCom::OnInit(entity);
    const auto scene = entity->GetCom<SceneObjectCom>();
    // Without a scene object renderer_ stays empty, and SetKind and show then draw nothing.
    if (!scene || !scene->GO()) return;
    if (auto renderer = scene->GO()->AddComponent<Engine::SpriteRenderer>()) {
        renderer->setSortingOrder(2);
        renderer_ = renderer;
    }
}

void TileCom::OnDestroy() {}

void TileCom::Place(Cell cell, float originX, float originY) {
    cell_ = cell;
    x_ = originX + static_cast<float>(cell.col) * kPitch;
    y_ = originY + static_cast<float>(cell.row) * kPitch;
    lift_ = 0;
    show();
}

void TileCom::SetKind(int kind, const std::vector<std::shared_ptr<Engine::Sprite>>& sprites) {
    kind_ = kind;
    if (auto renderer = renderer_.lock())
        renderer->setSprite(kind >= 0 && static_cast<std::size_t>(kind) < sprites.size() ? sprites[static_cast<std::size_t>(kind)]
                                                                                         : nullptr);
}

void TileCom::Drop(int cells) {
    // Takes the larger lift, so a small drop cannot pull down a tile that is still higher up.
    lift_ = std::max(lift_, static_cast<float>(cells) * kPitch);
    show();
}

bool TileCom::Fall(float seconds) {
    if (lift_ <= 0) return false;
    // Stops at exactly 0, so a long frame cannot carry the tile below its cell.
    lift_ = std::max(0.0f, lift_ - kFallSpeed * seconds);
    show();
    return lift_ > 0;
}

void TileCom::show() {
    if (auto renderer = renderer_.lock())
        if (auto go = renderer->gameObject()) go->transform().setLocalPosition({x_, y_ + lift_, 0});
}

} // namespace Game
