#pragma once
// GameEntities: the process-wide registry of live entities, by id, by tag and
// by the type of their main (first) component. An entity enters it when
// GameEntity::Create makes it and leaves it when it is destroyed; until then
// the registry owns it. A second entity with an id in use displaces the first,
// which is destroyed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/entity/GameEntity.h"
#include "lite/core/TextHash.h"

namespace Tech::Vesk::Client::Entity {

/// Static registry of entities; main thread only (checked in debug builds
/// and in develop mode).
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
        for (const auto& entity : registryOrder())
            if (entity && std::dynamic_pointer_cast<T>(entity->MainCom())) found.push_back(entity);
        return found;
    }

    /// A new list of the registered entities, in registry order (the order
    /// they were registered in); each one's ID() is its key.
    static std::vector<std::shared_ptr<GameEntity>> GetEntitiesEnumerator();

private:
    friend class GameEntity;

    /// The registry in order, with holes (null) where an entity left.
    static const std::vector<std::shared_ptr<GameEntity>>& registryOrder();
    /// The next generated entity number (`GameEntity::IDIndex`), then counts on.
    static uint32_t nextIDIndex();

    // The registry, the tag index and the id counter live in the facade's context.
};

} // namespace Tech::Vesk::Client::Entity
