#include "client/entity/AEntityCom.h"

#include "lite/core/TypeRegistry.h"
#include "client/entity/GameEntity.h"

namespace Tech::Vesk::Client::Entity {

VESK_TYPE(AEntityCom, IGameCom);

void AEntityCom::OnInit(const std::shared_ptr<GameEntity>& entity) {
    entity_ = entity;
    kept_.reset();
}

std::shared_ptr<GameEntity> AEntityCom::Entity() const { return kept_ ? kept_ : entity_.lock(); }

void AEntityCom::keepEntity(const std::shared_ptr<GameEntity>& entity) {
    // Only the entity this component remembers; one it was later added to
    // again is another's business.
    if (entity && !entity_.owner_before(entity) && !entity.owner_before(entity_)) kept_ = entity;
}

} // namespace Tech::Vesk::Client::Entity
