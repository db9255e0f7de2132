#pragma once
// Base of every engine object: scene objects, components, asynchronous
// operations and, later, assets. An engine object can be destroyed while
// shared pointers to it still exist: it is absent when null or destroyed
// (the framework's test is Tech::Vesk::IsAlive, client/core/IsAlive.h).

#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// An engine object with a name, a process-unique id and an aliveness flag.
/// Always owned through std::shared_ptr; engine objects are not copyable.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// The object's name (a component shares its scene object's name).
    const std::string& name() const noexcept { return name_; }
    virtual void setName(std::string name);
    /// Unique per process, from 1 upwards; never reused.
    int instanceId() const noexcept { return instanceId_; }
    /// True once the engine has destroyed the object.
    bool isDestroyed() const noexcept { return destroyed_; }

    /// Every live scene object and component that is a T, scene objects in
    /// creation order, each followed by its components. Objects that are
    /// inactive in the hierarchy (and their components) are left out only
    /// when `includeInactive` is false.
    template <class T>
    static std::vector<std::shared_ptr<T>> FindObjectsOfType(bool includeInactive = true) {
        std::vector<std::shared_ptr<T>> found;
        for (auto& object : sceneObjects(includeInactive))
            if (auto typed = std::dynamic_pointer_cast<T>(object)) found.push_back(std::move(typed));
        return found;
    }

    /// The first object FindObjectsOfType<T> would return, or null.
    template <class T>
    static std::shared_ptr<T> FindObjectOfType(bool includeInactive = true) {
        for (auto& object : sceneObjects(includeInactive))
            if (auto typed = std::dynamic_pointer_cast<T>(object)) return typed;
        return nullptr;
    }

protected:
    explicit Object(std::string name = {});

    /// The work of destroying this object now. Overrides release what they
    /// hold and end with Object::destroyNow(), which marks it destroyed.
    virtual void destroyNow();
    /// Changes the stored name without the renaming rules of setName.
    void assignName(std::string name) { name_ = std::move(name); }

private:
    friend void DestroyImmediate(const std::shared_ptr<Object>& object);
    static std::vector<std::shared_ptr<Object>> sceneObjects(bool includeInactive);

    std::string name_;
    int instanceId_;
    bool destroyed_ = false;
};

/// Destroys `object` at the end of the current frame when a frame is
/// running (it stays alive until then), at once otherwise. Null or already
/// destroyed objects are ignored.
void Destroy(const std::shared_ptr<Object>& object);

/// Destroys `object` now. A scene object takes its children (depth first)
/// and its components with it; a component goes alone.
void DestroyImmediate(const std::shared_ptr<Object>& object);

} // namespace Engine
