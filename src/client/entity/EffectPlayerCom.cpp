/*
 * Gives EffectPlayerCom its type registration and an empty default constructor.
 */
#include "client/entity/EffectPlayerCom.h"

#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Entity {

VESK_TYPE(EffectPlayerCom);

EffectPlayerCom::EffectPlayerCom() = default;

} // namespace Tech::Vesk::Client::Entity
