/*
 * Keeps one child node under the entity's scene object and uses its local offset as a height; once
 * that node is gone, reads give 0 and writes do nothing.
 */
#include "client/entity/HeightCom.h"

#include "client/core/IsAlive.h"
#include "client/entity/GameEntity.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Entity {

VESK_TYPE(HeightCom, IGameCom);

void HeightCom::OnInit(const std::shared_ptr<GameEntity>& entity) {
    goCom_ = entity->GetOrNewCom<SceneObjectCom>();
    go_ = goCom_ ? goCom_->GetOrNewChild(kNodeName) : nullptr;
}

void HeightCom::OnDestroy() {
    if (IsAlive(go_)) Engine::Destroy(go_);
    go_ = nullptr;
}

float HeightCom::Height() const { return IsAlive(go_) ? go_->transform().localPosition().z : 0.0f; }

void HeightCom::SetHeight(float height) {
    if (!IsAlive(go_)) return;
    auto p = go_->transform().localPosition();
    // With height 2, a node at (1, 0, 0) moves to (1, 2, 2), and Height reads the 2 back from z.
    go_->transform().setLocalPosition({p.x, height, height});
}

} // namespace Tech::Vesk::Client::Entity
