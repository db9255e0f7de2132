#pragma once
// SceneObjectCom: gives an entity its own scene object. It creates one (or
// adopts one, or copies a template) when added, names it after the entity's
// id, and destroys it with the entity.
//
//   auto piece = GameEntity::Create("e7");
//   piece->NewCom<SceneObjectCom>();                                   // a new object "e7"
//   piece->AddCom(std::make_shared<SceneObjectCom>(templateGo, pos));  // a copy at pos

#include <memory>
#include <string>

#include "client/entity/IGameCom.h"
#include "client/entity/SceneObjectComBase.h"

namespace Tech::Vesk::Client::Entity {

class SceneObjectCom : public SceneObjectComBase, public IGameCom {
public:
    /// No scene object yet; OnInit creates one.
    SceneObjectCom() = default;
    /// Adopts `go` itself.
    explicit SceneObjectCom(std::shared_ptr<Engine::GameObject> go);
    /// A copy of the template `go`, placed at world position `pos`.
    SceneObjectCom(const std::shared_ptr<Engine::GameObject>& go, Vector3 pos);

    /// Creates the object if there is none, then names it after the entity.
    void OnInit(const std::shared_ptr<GameEntity>& entity) override;
    /// Destroys the object if it is alive; GO becomes null.
    void OnDestroy() override;
    /// Makes the object a child of `go` (world position kept).
    void SetParent(const std::shared_ptr<Engine::GameObject>& go);
    /// "SceneObjectCom(name=<full name>,pos=<world position>)", or "<Destroyed>".
    std::string ToString() const override;
};

} // namespace Tech::Vesk::Client::Entity
