/*
 * Keeps asset references in a map by slot name, so that they can be released singly or together.
 * The getters all go through GetAssetRef, which empties the slot, loads through AssetBus and
 * stores the new reference. Those that return the asset itself leave its reference in the slot,
 * which is what has to be released later.
 */
#include "client/assets/AssetCom.h"

#include <vector>

#include "client/assets/AssetBus.h"
#include "client/core/IsAlive.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Assets {

VESK_TYPE(AssetCom, Entity::IGameCom);

std::shared_ptr<AssetRef> AssetCom::GetAssetRef(std::string_view name, std::optional<std::string> slot,
                                                const Engine::AssetType* assetType) {
    // The counter moves on with each unnamed call, even if the load then fails: the first gets
    // "_slot_0", the next "_slot_1".
    std::string key = slot ? std::move(*slot) : "_slot_" + std::to_string(slotIndex_++);
    // Comes before the load, so reloading the same name first gives up the old reference, which
    // may be the asset's last.
    if (auto it = refs_.find(key); it != refs_.end() && it->second) it->second->Dispose();
    auto ref = AssetBus::LoadAsset(name, assetType);
    if (!ref) return nullptr;
    refs_[key] = ref;
    return ref;
}

std::shared_ptr<Engine::Object> AssetCom::GetAsset(std::string_view name, std::optional<std::string> slot,
                                                   const Engine::AssetType* assetType) {
    auto ref = GetAssetRef(name, std::move(slot), assetType);
    return ref ? ref->Asset() : nullptr;
}

std::shared_ptr<Engine::Sprite> AssetCom::GetSprite(std::string_view name, std::optional<std::string> slot) {
    auto ref = GetAssetRef(name, std::move(slot), Engine::AssetType::Of<Engine::Sprite>());
    return ref ? ref->AsSprite() : nullptr;
}

std::shared_ptr<Engine::GameObject> AssetCom::GetSceneObject(std::string_view name, std::optional<std::string> slot) {
    auto ref = GetAssetRef(name, std::move(slot), Engine::AssetType::Of<Engine::GameObject>());
    return ref ? ref->AsSceneObject() : nullptr;
}

void AssetCom::ReleaseAsset(std::string_view slot) {
    auto it = refs_.find(slot);
    if (it == refs_.end()) return;
    // Taken out of the map before Dispose, whose callback may come back to this component and must
    // not find the slot half released.
    auto ref = std::move(it->second);
    refs_.erase(it);
    if (ref) ref->Dispose();
}

void AssetCom::ReleaseAsset(const std::shared_ptr<AssetRef>& ar) {
    if (!ar) return;
    // Names are gathered first because releasing a slot erases from refs_, which would break the
    // loop above.
    std::vector<std::string> slots;
    for (const auto& [slot, ref] : refs_)
        if (ref == ar) slots.push_back(slot);
    for (const auto& slot : slots) ReleaseAsset(slot);
}

void AssetCom::ReleaseAsset(const std::shared_ptr<Engine::Object>& obj) {
    if (!IsAlive(obj)) return;
    for (auto it = refs_.begin(); it != refs_.end();) {
        const auto& ref = it->second;
        if (!ref || !IsAlive(ref->Asset()) || ref->Asset() == obj) {
            auto released = std::move(it->second);
            it = refs_.erase(it);
            if (released) released->Dispose();
        } else {
            ++it;
        }
    }
}

void AssetCom::ReleaseAll() {
    // The loop runs over a local map, so callbacks that change refs_ cannot disturb it. A
    // reference held in two slots is skipped the second time by the IsDisposed test.
    auto all = std::move(refs_);
    refs_.clear();
    for (const auto& [slot, ref] : all)
        if (ref && !ref->IsDisposed()) ref->Dispose();
}

void AssetCom::OnInit(const std::shared_ptr<Entity::GameEntity>&) {}

std::shared_ptr<AssetRef> AssetCom::Slot(std::string_view slot) const {
    auto it = refs_.find(slot);
    return it == refs_.end() ? nullptr : it->second;
}

} // namespace Tech::Vesk::Client::Assets
