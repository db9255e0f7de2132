#pragma once
// GameEntity: an addressable game object. It is a message dispatcher (so
// messages can be sent to it and listeners registered on it), owns an ordered
// list of components and carries string tags. Entities are made through
// GameEntity::Create, which registers them with GameEntities:
//
//   auto piece = GameEntity::Create("piece_7", {"piece", "red"});
//   auto mover = piece->NewCom<MoverCom>();
//   piece->SendMsg("Moved");
//   piece->Destroy();   // components get OnDestroy, oldest first
//
// A subclass derives from GameEntity, calls one of its protected
// constructors and is made with GameEntity::Create<Derived>(args...); its
// constructor may add tags, while components are added once Create has
// returned (the entity has no shared owner before that). A subclass with
// protected constructors declares `friend class GameEntity;`.

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "lite/core/IDestroyable.h"
#include "client/entity/IGameCom.h"
#include "lite/msg/MsgDispatcher.h"

namespace Tech::Vesk::Reflection {
class TypeDescriptor;
}

namespace Tech::Vesk::Client::Entity {

/// An entity: a message dispatcher with components and tags.
class GameEntity : public Msg::MsgDispatcher, public Sys::IDestroyable {
    struct Token {
        explicit Token() = default;
    };

public:
    /// A new entity with the generated id "GameEntity_<n>" (n counts from 0
    /// per process, and again after Testing::ResetFacades), registered.
    static std::shared_ptr<GameEntity> Create();
    /// A new entity with `id`, registered; an entity already registered under
    /// `id` is destroyed.
    static std::shared_ptr<GameEntity> Create(std::string id);
    /// A new entity with `id`, registered, then given each tag in order.
    static std::shared_ptr<GameEntity> Create(std::string id, const std::vector<std::string>& tags);
    /// A new `T` (a GameEntity subclass) constructed from `args`, registered.
    template <class T, class... Args>
    static std::shared_ptr<T> Create(Args&&... args) {
        static_assert(std::is_base_of_v<GameEntity, T>, "Create<T> makes GameEntity subclasses");
        std::shared_ptr<T> entity(new T(std::forward<Args>(args)...));
        registerCreated(entity);
        return entity;
    }

    /// Used by Create only (the token cannot be named elsewhere).
    explicit GameEntity(Token) : GameEntity() {}
    GameEntity(Token, std::string id) : GameEntity(std::move(id)) {}
    ~GameEntity() override;
    GameEntity(const GameEntity&) = delete;
    GameEntity& operator=(const GameEntity&) = delete;

    /// The id given at construction; never changes.
    const std::string& ID() const { return id_; }
    /// The first component added, or null when there is none.
    std::shared_ptr<IGameCom> MainCom() const { return coms_.empty() ? nullptr : coms_.front(); }

    /// Destroys the entity once: stops a dispatch running on it, drops its
    /// listeners, leaves the tag index and the registry, then calls OnDestroy
    /// on each component, oldest first, and empties the list. A failing
    /// OnDestroy is logged and the next component still follows. Components
    /// that remember their entity (AEntityCom) keep reaching it afterwards,
    /// for as long as they live.
    void Destroy() final;
    /// True from the start of the first Destroy on.
    bool IsDestroyed() const final { return isDestroyed_; }

    /// A new `T` made with its default constructor, added and initialised;
    /// null on a destroyed entity or when the constructor throws (logged).
    template <class T>
    std::shared_ptr<T> NewCom() {
        static_assert(std::is_base_of_v<IGameCom, T>, "a component implements IGameCom");
        if (isDestroyed_) return nullptr;
        std::shared_ptr<GameEntity> self = requireCreated();
        std::shared_ptr<T> com;
        try {
            com = std::make_shared<T>();
        } catch (...) {
            logCreateError(typeid(T), std::current_exception());
            return nullptr;
        }
        addAndInitCom(self, com);
        return com;
    }
    /// A new component of the described type, added and initialised; null for
    /// a null descriptor, on a destroyed entity, or when the type cannot be
    /// created or is not an IGameCom (logged).
    std::shared_ptr<IGameCom> NewCom(const Reflection::TypeDescriptor* componentType);

    /// Adds and initialises a component made by the caller and returns it;
    /// null for null or on a destroyed entity. Duplicates are allowed.
    std::shared_ptr<IGameCom> AddCom(const std::shared_ptr<IGameCom>& com);

    /// The first component, in list order, that is a `T` (a class derived
    /// from it or implementing it); null when none.
    template <class T>
    std::shared_ptr<T> GetCom() const {
        for (const auto& com : coms_)
            if (auto found = std::dynamic_pointer_cast<T>(com)) return found;
        return nullptr;
    }
    /// The first component whose registered type is the described one or
    /// declares it as a base; null for a null descriptor or when none.
    std::shared_ptr<IGameCom> GetCom(const Reflection::TypeDescriptor* componentType) const;

    /// GetCom<T>(), or else NewCom<T>().
    template <class T>
    std::shared_ptr<T> GetOrNewCom() {
        if (auto found = GetCom<T>()) return found;
        return NewCom<T>();
    }
    /// GetCom(componentType), or else NewCom(componentType).
    std::shared_ptr<IGameCom> GetOrNewCom(const Reflection::TypeDescriptor* componentType);

    /// Whether GetCom<T>() finds one.
    template <class T>
    bool HasCom() const {
        return GetCom<T>() != nullptr;
    }
    /// Whether GetCom(componentType) finds one; false for a null descriptor.
    bool HasCom(const Reflection::TypeDescriptor* componentType) const;

    /// The components in the order they were added. The view is invalidated
    /// by adding a component or destroying the entity.
    std::span<const std::shared_ptr<IGameCom>> GetComsEnumerator() const { return coms_; }

    /// Adds a tag and indexes the entity under it; ignored when destroyed,
    /// for an empty tag or one the entity has.
    void AddTag(std::string_view tag);
    /// Removes a tag and takes the entity out of its index; ignored for an
    /// empty tag or one the entity lacks.
    void RemoveTag(std::string_view tag);
    /// Whether the entity has the tag (still answered after Destroy).
    bool HasTag(std::string_view tag) const;
    /// A new list of the entity's tags, in the order they were added.
    std::vector<std::string> Tags() const { return tags_; }

    /// "<qualified class name>(<id>,<component short class name>...)", e.g.
    /// "Tech.Vesk.Client.Entity.GameEntity(e1,SceneObjectCom)".
    virtual std::string ToString() const;

protected:
    /// An entity with the generated id; registered by Create<T>.
    GameEntity();
    /// An entity with `id`; registered by Create<T>.
    explicit GameEntity(std::string id);

private:
    template <class T>
    static void registerCreated(const std::shared_ptr<T>& entity) {
        registerEntity(std::static_pointer_cast<GameEntity>(entity));
    }
    static void registerEntity(const std::shared_ptr<GameEntity>& entity);
    std::shared_ptr<GameEntity> requireCreated() const;
    void addAndInitCom(const std::shared_ptr<GameEntity>& self, const std::shared_ptr<IGameCom>& com);
    void destroyCom(const std::shared_ptr<IGameCom>& com);
    void logCreateError(const std::type_info& type, const std::exception_ptr& ex) const;
    void logCreateError(const std::string& typeName, const std::exception_ptr& ex) const;

    // The next generated id (`IDIndex`) counts for the whole run, in the
    // GameEntities context.

    std::string id_;
    bool isDestroyed_ = false;
    std::vector<std::shared_ptr<IGameCom>> coms_; // in the order added
    std::vector<std::string> tags_;               // a set, kept in the order added
    std::weak_ptr<GameEntity> self_;              // set by Create, before registration
};

} // namespace Tech::Vesk::Client::Entity
