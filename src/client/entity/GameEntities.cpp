#include "client/entity/GameEntities.h"

#include <cstddef>
#include <functional>
#include <unordered_map>

#include "lite/core/FacadeContext.h"
#include "lite/core/TextHash.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Entity {

using Logger::Log;

namespace {

constexpr size_t kMinHolesToCompact = 32;

// Keys view the registered entity's own id, which never changes and
// outlives the entry.
using SlotMap = std::unordered_map<std::string_view, size_t, TextHash, TextEqual>;
using TagMembers = std::unordered_map<const GameEntity*, std::shared_ptr<GameEntity>>;

struct GameEntitiesState {
    static constexpr FacadeInfo Facade{"GameEntities", FacadeLayer::Client, FacadeThreads::Main};

    // Registry order: entities by slot, with holes (null) where one left;
    // compacted once holes are the majority.
    std::vector<std::shared_ptr<GameEntity>> order;
    size_t holes = 0;
    // id -> slot in order
    SlotMap entities;
    // tag -> entities carrying it, keyed by identity; a tag has an entry only
    // while at least one entity carries it.
    TextMap<TagMembers> tags;
    // `GameEntity::IDIndex`: the next generated id's number; counts for the
    // whole run, from 0.
    uint32_t IDIndex = 0;
};

GameEntitiesState& state() { return FacadeContext<GameEntitiesState>::Get(); }

// Closes the holes, keeping the order. No walk over the order calls out while
// it runs, so no walk sees it happen.
void compact(GameEntitiesState& s) {
    size_t next = 0;
    for (auto& entity : s.order) {
        if (!entity) continue;
        s.entities.find(entity->ID())->second = next;
        if (&s.order[next] != &entity) s.order[next] = std::move(entity);
        ++next;
    }
    s.order.resize(next);
    s.holes = 0;
}

void removeAt(GameEntitiesState& s, SlotMap::iterator entry) {
    size_t slot = entry->second;
    s.entities.erase(entry);
    // Released last: if this was the entity's last owner, its components'
    // destructors run once the registry is consistent again.
    std::shared_ptr<GameEntity> leaving = std::move(s.order[slot]);
    ++s.holes;
    while (!s.order.empty() && !s.order.back()) {
        s.order.pop_back();
        --s.holes;
    }
    if (s.holes >= kMinHolesToCompact && s.holes * 2 > s.order.size()) compact(s);
}

} // namespace

const std::vector<std::shared_ptr<GameEntity>>& GameEntities::registryOrder() { return state().order; }

uint32_t GameEntities::nextIDIndex() { return state().IDIndex++; }

void GameEntities::Add(const std::shared_ptr<GameEntity>& entity) {
    GameEntitiesState& s = state();
    if (!entity) return;
    auto entry = s.entities.find(entity->ID());
    if (entry != s.entities.end()) {
        std::shared_ptr<GameEntity> registered = s.order[entry->second];
        // The same object again: destroying it would leave a destroyed entity registered.
        if (registered == entity) return;
        Log::Error("Repeated Entity : " + entity->ID());
        if (registered) registered->Destroy(); // leaves the registry itself
        entry = s.entities.find(entity->ID());
        if (entry != s.entities.end()) removeAt(s, entry);
    }
    s.entities.emplace(std::string_view(entity->ID()), s.order.size());
    s.order.push_back(entity);
}

void GameEntities::Remove(const GameEntity* entity) {
    GameEntitiesState& s = state();
    if (!entity) return;
    auto entry = s.entities.find(entity->ID());
    if (entry != s.entities.end()) removeAt(s, entry);
}

std::shared_ptr<GameEntity> GameEntities::Get(std::string_view id) {
    GameEntitiesState& s = state();
    auto entry = s.entities.find(id);
    return entry == s.entities.end() ? nullptr : s.order[entry->second];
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
    GameEntitiesState& s = state();
    if (!entity || entity->IsDestroyed() || tag.empty()) return;
    auto members = s.tags.find(tag);
    if (members == s.tags.end()) members = s.tags.emplace(std::string(tag), TagMembers()).first;
    members->second.emplace(entity.get(), entity);
}

void GameEntities::RemoveTag(const GameEntity* entity, std::string_view tag) {
    GameEntitiesState& s = state();
    if (!entity || tag.empty()) return;
    auto members = s.tags.find(tag);
    if (members == s.tags.end()) return;
    members->second.erase(entity);
    if (members->second.empty()) s.tags.erase(members);
}

std::optional<std::vector<std::shared_ptr<GameEntity>>> GameEntities::FindWithTag(std::string_view tag) {
    GameEntitiesState& s = state();
    if (tag.empty()) return std::nullopt;
    std::vector<std::shared_ptr<GameEntity>> found;
    auto members = s.tags.find(tag);
    if (members != s.tags.end()) {
        found.reserve(members->second.size());
        for (const auto& [key, entity] : members->second) found.push_back(entity);
    }
    return found;
}

std::vector<std::shared_ptr<GameEntity>> GameEntities::GetEntitiesEnumerator() {
    GameEntitiesState& s = state();
    std::vector<std::shared_ptr<GameEntity>> entities;
    entities.reserve(s.order.size() - s.holes);
    for (const auto& entity : s.order)
        if (entity) entities.push_back(entity);
    return entities;
}

} // namespace Tech::Vesk::Client::Entity
