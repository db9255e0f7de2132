#pragma once
// SceneObjectProxy: an engine component on an entity's scene object that
// reports the object's life to the entity as name-only messages, and
// destroys the entity when the engine destroys the object. Game code adds
// it and calls Init; nothing in the framework does so on its own.

#include <memory>
#include <string_view>

#include "engine/Component.h"

namespace Tech::Vesk::Client::Entity {

class GameEntity;

class SceneObjectProxy : public Engine::Component {
public:
    static constexpr std::string_view Event_OnStart = "SceneObjectCom:OnStrt";
    static constexpr std::string_view Event_OnDestroy = "SceneObjectCom:OnDestroy";
    static constexpr std::string_view Event_OnActivate = "SceneObjectCom:OnActivate";
    static constexpr std::string_view Event_OnDeactivate = "SceneObjectCom:OnDeactivate";

    /// Remembers `entity` (weakly: the entity owns the object through its
    /// SceneObjectCom), sends OnActivate when the proxy is enabled, then OnStrt.
    void Init(const std::shared_ptr<GameEntity>& entity);
    /// The entity it reports to, or null.
    std::shared_ptr<GameEntity> Entity() const { return entity_.lock(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::weak_ptr<GameEntity> entity_;
};

} // namespace Tech::Vesk::Client::Entity
