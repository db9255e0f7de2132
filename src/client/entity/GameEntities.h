#pragma once
// GameEntities: the process-wide registry of live entities, by id, by tag and
// by the type of their main (first) component. An entity enters it when
// GameEntity::Create makes it and leaves it when it is destroyed; until then
// the registry owns it. A second entity with an id in use displaces the first,
// which is destroyed.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/entity/GameEntity.h"
#include "lite/core/TextHash.h"

namespace Tech::Vesk::Client::Entity {

/// Static registry of entities; main thread only.
class GameEntities {
public:
    GameEntities() = delete;

    /// Registers `entity` under its id; an entity already registered there is
    /// logged as "Repeated Entity : <id>" and destroyed. Null is ignored.
    static void Add(const std::shared_ptr<GameEntity>& entity);
    /// Removes the entry under `entity`'s id, whichever entity it holds. Null is ignored.
    static void Remove(const GameEntity* entity);
    static void Remove(const std::shared_ptr<GameEntity>& entity) { Remove(entity.get()); }
    /// The entity registered under `id`, or null.
    static std::shared_ptr<GameEntity> Get(std::string_view id);
    /// Get(id), or else a new registered entity with that id.
    static std::shared_ptr<GameEntity> GetOrNew(std::string_view id);
    /// Destroys every registered entity, in registry order.
    static void DestroyAll();

    /// Indexes `entity` under `tag`; ignored for a null or destroyed entity or an empty tag.
    static void AddTag(const std::shared_ptr<GameEntity>& entity, std::string_view tag);
    /// Takes `entity` out of `tag`'s index; ignored for null or an empty tag.
    static void RemoveTag(const GameEntity* entity, std::string_view tag);
    static void RemoveTag(const std::shared_ptr<GameEntity>& entity, std::string_view tag) {
        RemoveTag(entity.get(), tag);
    }
    /// None for an empty tag; otherwise a new list of the entities indexed
    /// under it (empty when none), in no particular order.
    static std::optional<std::vector<std::shared_ptr<GameEntity>>> FindWithTag(std::string_view tag);

    /// A new list of the registered entities whose main component is a `T`
    /// (or derived from it), in registry order.
    template <class T>
    static std::vector<std::shared_ptr<GameEntity>> FindWithMainCom() {
        std::vector<std::shared_ptr<GameEntity>> found;
        for (const auto& entity : order_)
            if (entity && std::dynamic_pointer_cast<T>(entity->MainCom())) found.push_back(entity);
        return found;
    }

    /// A new list of the registered entities, in registry order (the order
    /// they were registered in); each one's ID() is its key.
    static std::vector<std::shared_ptr<GameEntity>> GetEntitiesEnumerator();

private:
    // Keys view the registered entity's own id, which never changes and
    // outlives the entry.
    using SlotMap = std::unordered_map<std::string_view, size_t, TextHash, TextEqual>;
    using TagMembers = std::unordered_map<const GameEntity*, std::shared_ptr<GameEntity>>;

    static void removeAt(SlotMap::iterator entry);
    static void compact();

    // Registry order: entities by slot, with holes (null) where one left;
    // compacted once holes are the majority.
    static inline std::vector<std::shared_ptr<GameEntity>> order_;
    static inline size_t holes_ = 0;
    // id -> slot in order_
    static inline SlotMap entities_;
    // tag -> entities carrying it, keyed by identity; a tag has an entry only
    // while at least one entity carries it.
    static inline TextMap<TagMembers> tags_;
};

} // namespace Tech::Vesk::Client::Entity
