#pragma once

#include <memory>
#include <string>

#include "client/core/IOnFrame.h"
#include "client/entity/AEntityCom.h"

namespace Tech::Vesk::Client::Entity {

/// Base of components that the frame scheduler calls.
///
/// Activation is independent of the entity's life: destroying the entity
/// leaves an active component registered, so a subclass that activates itself
/// calls SetActive(false) in its own OnDestroy. The scheduler holds an active
/// component strongly. A subclass that needs its own shared self uses
/// `std::static_pointer_cast<Derived>(shared_from_this())`.
class AOnFrameCom : public AEntityCom, public IOnFrame, public std::enable_shared_from_this<AOnFrameCom> {
public:
    /// Whether the frame scheduler holds this component (or is about to).
    bool Active() const;
    /// True registers the component with the frame scheduler (strongly); false
    /// removes it. Throws std::logic_error when the component is not held by a
    /// std::shared_ptr, since the scheduler must share it.
    void SetActive(bool active);

    /// Seconds until the next call: 0 for every frame, negative to be removed.
    float OnFrame() override = 0;

    /// The qualified class name unless a subclass gives its own.
    std::string ToString() const override;
};

} // namespace Tech::Vesk::Client::Entity
