/*
 * Ties a scene object's life to its entity: what a constructor left in go_ is kept and named by
 * OnInit, then destroyed by OnDestroy.
 */
#include "client/entity/SceneObjectCom.h"

#include <fmt/format.h>

#include "client/core/IsAlive.h"
#include "client/entity/GameEntity.h"
#include "engine/Instantiate.h"
#include "lite/core/TypeName.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Entity {

VESK_TYPE(SceneObjectCom, IGameCom);

SceneObjectCom::SceneObjectCom(std::shared_ptr<Engine::GameObject> go) { go_ = std::move(go); }

SceneObjectCom::SceneObjectCom(const std::shared_ptr<Engine::GameObject>& go, Vector3 pos) {
    go_ = Engine::Instantiate(go, pos);
}

void SceneObjectCom::OnInit(const std::shared_ptr<GameEntity>& entity) {
    // An adopted object that died before the component was added is replaced, so setName has a
    // live object to work on.
    if (!IsAlive(go_)) go_ = Engine::GameObject::Create();
    go_->setName(entity->ID());
}

void SceneObjectCom::OnDestroy() {
    // The object may already be gone, for instance when the engine destroyed it first, so only a
    // live one is destroyed.
    if (IsAlive(go_)) Engine::Destroy(go_);
    go_ = nullptr;
}

void SceneObjectCom::SetParent(const std::shared_ptr<Engine::GameObject>& go) {
    if (IsAlive(go_)) go_->SetParent(go, true);
}

std::string SceneObjectCom::ToString() const {
    if (!IsAlive(go_)) return "<Destroyed>";
    return ShortTypeNameOf(*this) +
           fmt::format("(name={0},pos={1})", Utils::EngineUtils::GetFullName(go_), go_->transform().position().ToString());
}

} // namespace Tech::Vesk::Client::Entity
