#include "client/entity/GameEntities.h"

#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Entity {

using Logger::Log;

namespace {
constexpr size_t kMinHolesToCompact = 32;
} // namespace

void GameEntities::Add(const std::shared_ptr<GameEntity>& entity) {
    if (!entity) return;
    auto entry = entities_.find(entity->ID());
    if (entry != entities_.end()) {
        std::shared_ptr<GameEntity> registered = order_[entry->second];
        // The same object again: destroying it would leave a destroyed entity registered.
        if (registered == entity) return;
        Log::Error("Repeated Entity : " + entity->ID());
        if (registered) registered->Destroy(); // leaves the registry itself
        entry = entities_.find(entity->ID());
        if (entry != entities_.end()) removeAt(entry);
    }
    entities_.emplace(std::string_view(entity->ID()), order_.size());
    order_.push_back(entity);
}

void GameEntities::Remove(const GameEntity* entity) {
    if (!entity) return;
    auto entry = entities_.find(entity->ID());
    if (entry != entities_.end()) removeAt(entry);
}

void GameEntities::removeAt(SlotMap::iterator entry) {
    size_t slot = entry->second;
    entities_.erase(entry);
    // Released last: if this was the entity's last owner, its components'
    // destructors run once the registry is consistent again.
    std::shared_ptr<GameEntity> leaving = std::move(order_[slot]);
    ++holes_;
    while (!order_.empty() && !order_.back()) {
        order_.pop_back();
        --holes_;
    }
    if (holes_ >= kMinHolesToCompact && holes_ * 2 > order_.size()) compact();
}

// Closes the holes, keeping the order. No walk over order_ calls out while it
// runs, so no walk sees it happen.
void GameEntities::compact() {
    size_t next = 0;
    for (auto& entity : order_) {
        if (!entity) continue;
        entities_.find(entity->ID())->second = next;
        if (&order_[next] != &entity) order_[next] = std::move(entity);
        ++next;
    }
    order_.resize(next);
    holes_ = 0;
}

std::shared_ptr<GameEntity> GameEntities::Get(std::string_view id) {
    auto entry = entities_.find(id);
    return entry == entities_.end() ? nullptr : order_[entry->second];
}

std::shared_ptr<GameEntity> GameEntities::GetOrNew(std::string_view id) {
    if (auto found = Get(id)) return found;
    return GameEntity::Create(std::string(id));
}

void GameEntities::DestroyAll() {
    // A copy: each destruction changes the registry.
    for (const auto& entity : GetEntitiesEnumerator()) entity->Destroy();
}

void GameEntities::AddTag(const std::shared_ptr<GameEntity>& entity, std::string_view tag) {
    if (!entity || entity->IsDestroyed() || tag.empty()) return;
    auto members = tags_.find(tag);
    if (members == tags_.end()) members = tags_.emplace(std::string(tag), TagMembers()).first;
    members->second.emplace(entity.get(), entity);
}

void GameEntities::RemoveTag(const GameEntity* entity, std::string_view tag) {
    if (!entity || tag.empty()) return;
    auto members = tags_.find(tag);
    if (members == tags_.end()) return;
    members->second.erase(entity);
    if (members->second.empty()) tags_.erase(members);
}

std::optional<std::vector<std::shared_ptr<GameEntity>>> GameEntities::FindWithTag(std::string_view tag) {
    if (tag.empty()) return std::nullopt;
    std::vector<std::shared_ptr<GameEntity>> found;
    auto members = tags_.find(tag);
    if (members != tags_.end()) {
        found.reserve(members->second.size());
        for (const auto& [key, entity] : members->second) found.push_back(entity);
    }
    return found;
}

std::vector<std::shared_ptr<GameEntity>> GameEntities::GetEntitiesEnumerator() {
    std::vector<std::shared_ptr<GameEntity>> entities;
    entities.reserve(order_.size() - holes_);
    for (const auto& entity : order_)
        if (entity) entities.push_back(entity);
    return entities;
}

} // namespace Tech::Vesk::Client::Entity
