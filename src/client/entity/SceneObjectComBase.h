#pragma once
// SceneObjectComBase: the shared base of components bound to a scene
// object. Each position and child operation is the EngineExtension operation
// of the same name on GO.

#include <memory>
#include <string_view>

#include "client/client_utils/EngineExtension.h"
#include "client/core/IsAlive.h"
#include "client/core/Vectors.h"
#include "engine/GameObject.h"

namespace Tech::Vesk::Client::Entity {

class SceneObjectComBase {
public:
    virtual ~SceneObjectComBase() = default;
    using Ext = Utils::EngineExtension;

    /// The scene object; null until set.
    const std::shared_ptr<Engine::GameObject>& GO() const noexcept { return go_; }
    void SetGO(std::shared_ptr<Engine::GameObject> go) { go_ = std::move(go); }
    /// The object's transform, or null when GO is not alive.
    Engine::Transform* Transform() const { return IsAlive(go_) ? &go_->transform() : nullptr; }
    /// The object's UI rectangle, or null (no object, or not a UI object).
    Engine::RectTransform* RectTransform() const { return IsAlive(go_) ? go_->rectTransform() : nullptr; }

    Vector3 Pos() const { return Ext::Pos(go_); }
    void SetPos(Vector3 v) { Ext::Pos(go_, v); }
    float PosX() const { return Ext::PosX(go_); }
    void SetPosX(float f) { Ext::PosX(go_, f); }
    float PosY() const { return Ext::PosY(go_); }
    void SetPosY(float f) { Ext::PosY(go_, f); }
    float PosZ() const { return Ext::PosZ(go_); }
    void SetPosZ(float f) { Ext::PosZ(go_, f); }
    Vector2 PosXY() const { return Ext::PosXY(go_); }
    void SetPosXY(Vector2 v) { Ext::PosXY(go_, v); }
    Vector3 LocalPos() const { return Ext::LocalPos(go_); }
    void SetLocalPos(Vector3 v) { Ext::LocalPos(go_, v); }
    float LocalPosX() const { return Ext::LocalPosX(go_); }
    void SetLocalPosX(float f) { Ext::LocalPosX(go_, f); }
    float LocalPosY() const { return Ext::LocalPosY(go_); }
    void SetLocalPosY(float f) { Ext::LocalPosY(go_, f); }
    float LocalPosZ() const { return Ext::LocalPosZ(go_); }
    void SetLocalPosZ(float f) { Ext::LocalPosZ(go_, f); }
    Vector2 LocalPosXY() const { return Ext::LocalPosXY(go_); }
    void SetLocalPosXY(Vector2 v) { Ext::LocalPosXY(go_, v); }

    std::shared_ptr<Engine::GameObject> GetOrNewChild(std::string_view name) { return Ext::GetOrNewChild(go_, name); }
    void RemoveChild(const std::shared_ptr<Engine::GameObject>& go) { Ext::RemoveChild(go_, go); }
    void RemoveChild(std::string_view name) { Ext::RemoveChild(go_, name); }
    bool IsChild(const std::shared_ptr<Engine::GameObject>& go) const { return Ext::IsChild(go_, go); }
    std::shared_ptr<Engine::GameObject> GetChild(std::string_view name) const { return Ext::GetChild(go_, name); }
    bool HasChild(std::string_view name) const { return Ext::HasChild(go_, name); }

protected:
    std::shared_ptr<Engine::GameObject> go_;
};

} // namespace Tech::Vesk::Client::Entity
