#pragma once

#include <memory>

#include "client/entity/IGameCom.h"

namespace Tech::Vesk::Client::Entity {

/// Base of components that remember their entity.
///
/// While the entity owns the component, the entity is held weakly: a strong
/// reference back would keep both alive for ever once the registry lets go.
/// When the entity is destroyed it lets go of its components, and each one
/// holds its (destroyed) entity from then on, so component code that still
/// runs (an active frame component, say) keeps reaching it, as long as the
/// component lives.
class AEntityCom : public IGameCom {
public:
    /// Remembers `entity`.
    void OnInit(const std::shared_ptr<GameEntity>& entity) override;
    void OnDestroy() override = 0;

    /// The entity this component was initialised with; null before OnInit.
    std::shared_ptr<GameEntity> Entity() const;

private:
    friend class GameEntity;
    // Called by the entity's Destroy once it no longer owns this component.
    void keepEntity(const std::shared_ptr<GameEntity>& entity);

    std::weak_ptr<GameEntity> entity_;   // empty until OnInit
    std::shared_ptr<GameEntity> kept_;   // set once the entity is destroyed
};

} // namespace Tech::Vesk::Client::Entity
