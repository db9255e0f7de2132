#pragma once
// IGameCom: the contract of an entity component.
//
// Components are held by std::shared_ptr. Game code declares each component
// class with the type registry, naming its bases, so that the forms of
// GameEntity that take a type descriptor at run time (NewCom, GetCom,
// GetOrNewCom, HasCom) can create it and find it by a base or interface:
//
//   // in the .cpp that defines PieceCom's members:
//   VESK_TYPE(Game::PieceCom, Tech::Vesk::Client::Entity::AEntityCom, Game::IScorable);
//
//   entity->GetCom(&Reflection::TypeOf<AEntityCom>());  // finds the PieceCom
//
// The run-time forms know only declared bases (C++ cannot list them by
// itself); the template forms (GetCom<T>() ...) use the C++ hierarchy and
// need no registration.

#include <memory>
#include <string>

#include "lite/core/TypeName.h"

namespace Tech::Vesk::Client::Entity {

class GameEntity;

/// A component of a GameEntity.
class IGameCom {
public:
    virtual ~IGameCom() = default;

    /// Called once the component is in `entity`'s list (so the entity's
    /// GetCom already finds it).
    virtual void OnInit(const std::shared_ptr<GameEntity>& entity) = 0;
    /// Called when the entity is destroyed.
    virtual void OnDestroy() = 0;

    /// Text form shown in the entity's error texts; the qualified class name
    /// unless a component gives its own.
    virtual std::string ToString() const { return QualifiedTypeNameOf(*this); }
};

} // namespace Tech::Vesk::Client::Entity
