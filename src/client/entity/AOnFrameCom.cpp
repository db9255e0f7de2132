/*
 * Switches a component's frame calls on and off through FrameBus, which also answers whether it is
 * active, so no flag here can disagree with it.
 */
#include "client/entity/AOnFrameCom.h"

#include <stdexcept>

#include "client/core/FrameBus.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Entity {

VESK_TYPE(AOnFrameCom, AEntityCom, IOnFrame);

bool AOnFrameCom::Active() const { return FrameBus::Exist(static_cast<const IOnFrame*>(this)); }

void AOnFrameCom::SetActive(bool active) {
    if (!active) {
        FrameBus::Remove(static_cast<const IOnFrame*>(this));
        return;
    }
    // lock() yields null where shared_from_this() would throw std::bad_weak_ptr, so the error
    // below can name the class.
    std::shared_ptr<AOnFrameCom> self = weak_from_this().lock();
    if (!self)
        throw std::logic_error(QualifiedTypeNameOf(*this) +
                               ": a component is activated only while a std::shared_ptr holds it");
    FrameBus::Add(std::static_pointer_cast<IOnFrame>(self), false);
}

std::string AOnFrameCom::ToString() const { return QualifiedTypeNameOf(*this); }

} // namespace Tech::Vesk::Client::Entity
