#include "client/entity/AEntityCom.h"

#include "lite/core/TypeRegistry.h"
#include "client/entity/GameEntity.h"

namespace Tech::Vesk::Client::Entity {

VESK_TYPE(AEntityCom, IGameCom);

void AEntityCom::OnInit(const std::shared_ptr<GameEntity>& entity) { entity_ = entity; }

} // namespace Tech::Vesk::Client::Entity
