#pragma once
// HeightCom: a child node "height_root" of the entity's scene object whose
// local offset carries a height, to lift something above the board without
// moving its base object. Adding it gives the entity a SceneObjectCom when
// it has none.

#include <memory>

#include "client/entity/IGameCom.h"
#include "client/entity/SceneObjectCom.h"
#include "client/entity/SceneObjectComBase.h"

namespace Tech::Vesk::Client::Entity {

class HeightCom : public SceneObjectComBase, public IGameCom {
public:
    static constexpr const char* kNodeName = "height_root";

    void OnInit(const std::shared_ptr<GameEntity>& entity) override;
    void OnDestroy() override;

    /// The node's local z, 0 when it is gone.
    float Height() const;
    /// Sets the node's local y and z to `height` (nothing when it is gone).
    void SetHeight(float height);
    /// The entity's scene-object component.
    const std::shared_ptr<SceneObjectCom>& GOCom() const noexcept { return goCom_; }

private:
    std::shared_ptr<SceneObjectCom> goCom_;
};

} // namespace Tech::Vesk::Client::Entity
