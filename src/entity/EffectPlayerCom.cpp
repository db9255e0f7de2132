/*
 * Registers EffectPlayerCom as a type and defines its default constructor.
 */
#include "entity/EffectPlayerCom.h"

#include "core/TypeRegistry.h"

namespace Tech::Vesk::Client::Entity {

VESK_TYPE(EffectPlayerCom);

EffectPlayerCom::EffectPlayerCom() = default;

} // namespace Tech::Vesk::Client::Entity
