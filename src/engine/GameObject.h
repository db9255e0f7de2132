#pragma once
// Scene objects: named nodes with an ordered list of children, an active
// flag, a layer, a Transform, an optional UI rectangle and a list of
// components.
//
// A template is a scene object outside the scene (asset bundles hold them):
// it is never found, updated or woken, and its components get no hooks.
// Instantiate (engine/Instantiate.h) copies a template, or a live object,
// into the scene. Templates and scene objects never parent each other.

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"

namespace Engine {

namespace detail {
struct Lifecycle;
struct Instantiation;
}

/// How SendMessage treats an object on which no component receives the message.
enum class SendMessageOptions {
    RequireReceiver,     ///< reported as an engine error
    DontRequireReceiver  ///< nothing happens
};

/// A node of the scene. Created with GameObject::Create and registered in
/// the current scene at once; active by default, layer 0, no parent.
class GameObject final : public Object {
public:
    /// Creates a root scene object named `name`.
    static std::shared_ptr<GameObject> Create(std::string name = "GameObject");
    /// Creates a template root named `name`, outside the scene.
    static std::shared_ptr<GameObject> CreateTemplate(std::string name = "GameObject");
    /// The first live object, in creation order, that is active in the
    /// hierarchy and named `name`. A name with "/" is a path: "a/b" is a
    /// child b of any object a, "/a/b" requires a to be a root.
    static std::shared_ptr<GameObject> Find(std::string_view name);

    ~GameObject() override;

    /// Renames the object (its components share the name).
    void setName(std::string name) override;

    Transform& transform() noexcept { return transform_; }
    const Transform& transform() const noexcept { return transform_; }
    /// The UI rectangle, or null when the object has none.
    RectTransform* rectTransform() noexcept { return rect_.get(); }
    const RectTransform* rectTransform() const noexcept { return rect_.get(); }
    /// Gives the object a UI rectangle (the existing one when it has one).
    RectTransform& AddRectTransform();
    /// True for a template (see the file comment).
    bool isTemplate() const noexcept { return template_; }

    // Hierarchy ---------------------------------------------------------

    /// The parent, or null for a root.
    std::shared_ptr<GameObject> parent() const { return parent_.lock(); }
    /// Makes this a child of `parent` (null: a root), appended after the
    /// other children. With `worldPositionStays` the world position is kept,
    /// otherwise the local one; rotation and scale stay local either way.
    /// Refused with an engine error (returning false) when `parent` is
    /// destroyed or lies in this object's own subtree.
    bool SetParent(const std::shared_ptr<GameObject>& parent, bool worldPositionStays = true);
    int childCount() const noexcept { return static_cast<int>(children_.size()); }
    /// The child at `index` in sibling order; throws std::out_of_range.
    std::shared_ptr<GameObject> GetChild(int index) const;
    /// The direct or nested child at a name or "a/b" path, inactive ones
    /// included; null when absent.
    std::shared_ptr<GameObject> FindChild(std::string_view path) const;
    /// Index among the parent's children (or among the scene's roots).
    int siblingIndex() const;
    /// Moves this object to `index` among its siblings (clamped).
    void setSiblingIndex(int index);

    // Activation and layer -----------------------------------------------

    /// The object's own flag (default true).
    bool activeSelf() const noexcept { return activeSelf_; }
    /// Alive, in the scene (not a template), active itself and all its
    /// ancestors active.
    bool activeInHierarchy() const;
    /// Sets the flag; components of objects that become active get
    /// Awake/OnEnable, those that become inactive get OnDisable and lose
    /// their routines.
    void SetActive(bool active);
    /// Layer number 0..31 (default 0).
    int layer() const noexcept { return layer_; }
    /// Throws std::out_of_range outside 0..31.
    void setLayer(int layer);
    /// Whether DontDestroyOnLoad marked this object; only roots are kept.
    bool survivesSceneLoad() const noexcept { return survivesLoad_; }

    // Components ---------------------------------------------------------

    /// Adds a new T. Awake and OnEnable run inside this call when the object
    /// is active. Returns null (engine error logged) on a destroyed object.
    template <class T, class... Args>
    std::shared_ptr<T> AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        if (!canAddComponent()) return nullptr;
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        attachComponent(component);
        return component;
    }
    /// Adds a component of the type registered as `typeName`; null (engine
    /// error logged) for an unknown name.
    std::shared_ptr<Component> AddComponent(std::string_view typeName);

    /// The first live component that is a T, or null.
    template <class T>
    std::shared_ptr<T> GetComponent() const {
        for (const auto& component : components_)
            if (auto typed = std::dynamic_pointer_cast<T>(component); typed && !typed->isDestroyed()) return typed;
        return nullptr;
    }
    /// Every live component that is a T, in order of addition.
    template <class T>
    std::vector<std::shared_ptr<T>> GetComponents() const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& component : components_)
            if (auto typed = std::dynamic_pointer_cast<T>(component); typed && !typed->isDestroyed())
                found.push_back(std::move(typed));
        return found;
    }
    /// First T on this object or below it, depth first in sibling order;
    /// inactive objects are skipped unless `includeInactive`.
    template <class T>
    std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const {
        for (const auto& object : subtree(includeInactive))
            if (auto found = object->GetComponent<T>()) return found;
        return nullptr;
    }
    /// First T on this object or its ancestors, nearest first; inactive
    /// objects are skipped unless `includeInactive`.
    template <class T>
    std::shared_ptr<T> GetComponentInParent(bool includeInactive = false) const {
        for (const auto& object : ancestry(includeInactive))
            if (auto found = object->GetComponent<T>()) return found;
        return nullptr;
    }
    /// The live components in order of addition (a copy).
    std::vector<std::shared_ptr<Component>> components() const { return components_; }

    // Messages -------------------------------------------------------------

    /// Calls the message `method` (ComponentRegistry's Message) on every live
    /// component of this object whose type receives it, in order of
    /// addition, with `argument` (empty for none). Nothing is sent to an
    /// object that is not active in the hierarchy. A receiver that throws,
    /// or an argument that does not fit it, is reported as an engine error
    /// and the next receiver still gets the message. Returns the number of
    /// receivers that took it.
    int SendMessage(std::string_view method, const std::any& argument = {},
                    SendMessageOptions options = SendMessageOptions::RequireReceiver);

protected:
    void destroyNow() override;

private:
    friend struct detail::Lifecycle;
    friend struct detail::Instantiation;
    friend class Component;
    GameObject(std::string name, bool isTemplate);

    bool canAddComponent() const;
    void attachComponent(const std::shared_ptr<Component>& component);
    void detachComponent(const Component& component);
    std::shared_ptr<GameObject> self() { return std::static_pointer_cast<GameObject>(shared_from_this()); }
    std::vector<std::shared_ptr<const GameObject>> subtree(bool includeInactive) const;
    std::vector<std::shared_ptr<const GameObject>> ancestry(bool includeInactive) const;
    // The list this object sits in: its parent's children or the scene's
    // roots; null for a template root.
    std::vector<std::shared_ptr<GameObject>>* siblings() const;
    void unlinkFromParent();

    Transform transform_{*this};
    std::unique_ptr<RectTransform> rect_;
    std::weak_ptr<GameObject> parent_;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroying_ = false;
    bool survivesLoad_ = false;
    bool template_ = false;
    int layer_ = 0;

    friend void DontDestroyOnLoad(const std::shared_ptr<GameObject>& object);
};

/// Keeps the root of `object` (and so its whole tree) alive across
/// SceneManager::LoadScene.
void DontDestroyOnLoad(const std::shared_ptr<GameObject>& object);

} // namespace Engine
