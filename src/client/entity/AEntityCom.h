#pragma once

#include <memory>

#include "client/entity/IGameCom.h"

namespace Tech::Vesk::Client::Entity {

/// Base of components that remember their entity.
///
/// The entity is held weakly: an entity owns its components, so a strong
/// reference back would keep both alive for ever once the registry lets go.
class AEntityCom : public IGameCom {
public:
    /// Remembers `entity`.
    void OnInit(const std::shared_ptr<GameEntity>& entity) override;
    void OnDestroy() override = 0;

    /// The entity this component was initialised with; null before OnInit and
    /// once no one holds the entity any more.
    std::shared_ptr<GameEntity> Entity() const { return entity_.lock(); }

private:
    std::weak_ptr<GameEntity> entity_; // empty until OnInit
};

} // namespace Tech::Vesk::Client::Entity
