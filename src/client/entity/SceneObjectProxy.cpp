/*
 * Forwards an engine component's enable, disable and destroy callbacks to an entity as messages;
 * without a living entity they do nothing.
 */
#include "client/entity/SceneObjectProxy.h"

#include <string>

#include "client/entity/GameEntity.h"
#include "engine/ComponentRegistry.h"

namespace Tech::Vesk::Client::Entity {

VESK_ENGINE_REGISTER_COMPONENT(SceneObjectProxy, "SceneObjectProxy");

void SceneObjectProxy::Init(const std::shared_ptr<GameEntity>& entity) {
    entity_ = entity;
    if (!entity) return;
    // An OnEnable that came before Init found no entity, so an enabled proxy reports its
    // activation here.
    if (enabled()) entity->SendMsg(Event_OnActivate);
    entity->SendMsg(Event_OnStart);
}

void SceneObjectProxy::OnEnable() {
    if (auto entity = entity_.lock()) entity->SendMsg(Event_OnActivate);
}

void SceneObjectProxy::OnDisable() {
    if (auto entity = entity_.lock()) entity->SendMsg(Event_OnDeactivate);
}

void SceneObjectProxy::OnDestroy() {
    auto entity = entity_.lock();
    if (!entity) return;
    // Cleared first: the entity's own destruction destroys this object again.
    entity_.reset();
    // Sent before Destroy, which clears the entity's listeners.
    entity->SendMsg(Event_OnDestroy);
    entity->Destroy();
}

} // namespace Tech::Vesk::Client::Entity
