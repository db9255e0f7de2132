#pragma once
// AssetCom: an entity component that keeps the entity's asset references in
// named slots. Loading into a slot releases what the slot held; destroying
// the entity releases everything. A load without a slot name takes a new
// generated slot ("_slot_<n>", one process-wide counter), so each such call
// holds one more reference until it is released by reference, by object or
// by ReleaseAll.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/assets/AssetRef.h"
#include "client/entity/IGameCom.h"

namespace Engine {
class GameObject;
class Sprite;
} // namespace Engine

namespace Tech::Vesk::Client::Assets {

class AssetCom : public Entity::IGameCom {
public:
    /// Loads `name` into `slot` (a generated one when none) and returns the
    /// reference, or null. A failed load leaves the slot's old, disposed
    /// reference in place, which later releases skip.
    std::shared_ptr<AssetRef> GetAssetRef(std::string_view name, std::optional<std::string> slot = std::nullopt,
                                          const Engine::AssetType* assetType = nullptr);
    std::shared_ptr<Engine::Object> GetAsset(std::string_view name, std::optional<std::string> slot = std::nullopt,
                                             const Engine::AssetType* assetType = nullptr);
    std::shared_ptr<Engine::Sprite> GetSprite(std::string_view name, std::optional<std::string> slot = std::nullopt);
    std::shared_ptr<Engine::GameObject> GetSceneObject(std::string_view name,
                                                       std::optional<std::string> slot = std::nullopt);

    /// Releases every slot that holds exactly `ar` (disposed once).
    void ReleaseAsset(const std::shared_ptr<AssetRef>& ar);
    /// Releases one slot.
    void ReleaseAsset(std::string_view slot);
    /// Releases every slot whose asset is `obj`, and every slot whose asset
    /// is gone; nothing for an object that is not alive.
    void ReleaseAsset(const std::shared_ptr<Engine::Object>& obj);
    /// Releases every slot.
    void ReleaseAll();

    void OnInit(const std::shared_ptr<Entity::GameEntity>& entity) override;
    void OnDestroy() override { ReleaseAll(); }

    /// The reference held in `slot`, or null.
    std::shared_ptr<AssetRef> Slot(std::string_view slot) const;
    std::size_t SlotCount() const noexcept { return refs_.size(); }
    /// The number the next generated slot name takes.
    static int64_t NextSlotIndex() noexcept { return slotIndex_; }

private:
    std::map<std::string, std::shared_ptr<AssetRef>, std::less<>> refs_;
    // Numbers the generated slot names for the whole process; never reset.
    static inline int64_t slotIndex_ = 0;
};

} // namespace Tech::Vesk::Client::Assets
