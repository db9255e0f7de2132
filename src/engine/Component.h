#pragma once
// Behaviour attached to a scene object. The engine calls the virtual hooks;
// every hook defaults to doing nothing.

#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {

class Coroutine;
class GameObject;

namespace detail {
struct Lifecycle;
struct Instantiation;
}

/// A component on a scene object. Derived classes must be created through
/// GameObject::AddComponent (or the registry), never on their own.
class Component : public Object {
public:
    ~Component() override;

    /// The scene object this component is attached to (null once it is gone).
    std::shared_ptr<GameObject> gameObject() const { return gameObject_.lock(); }
    /// Renames the scene object (a component has no name of its own).
    void setName(std::string name) override;

    /// The component's own switch (default true); turning it drives
    /// OnEnable/OnDisable while the scene object is active.
    bool enabled() const noexcept { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled, alive, and its scene object is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Text form for logs; default "<object name> (<type name>)".
    virtual std::string ToString() const;

    /// Starts `routine` hosted on this component and runs its first step at
    /// once. Returns null, and logs an engine error, when this component
    /// cannot host routines (destroyed, or its scene object is inactive).
    std::shared_ptr<RoutineHandle> StartRoutine(std::shared_ptr<IRoutine> routine);
    /// Starts a coroutine (see Coroutine.h) the same way.
    std::shared_ptr<RoutineHandle> StartRoutine(Coroutine routine);
    /// Stops a routine that this component hosts; other handles are ignored.
    void StopRoutine(const std::shared_ptr<RoutineHandle>& handle);
    /// Stops every routine this component hosts.
    void StopAllRoutines();

protected:
    Component();

    /// Once, when the component first finds its scene object active
    /// (inside AddComponent when it already is).
    virtual void Awake() {}
    /// Each time it becomes active and enabled.
    virtual void OnEnable() {}
    /// Each time it stops being active and enabled, and before OnDestroy.
    virtual void OnDisable() {}
    /// Once, before the first frame in which it gets Update.
    virtual void Start() {}
    /// Every frame while active and enabled.
    virtual void Update() {}
    /// Every fixed step while active and enabled.
    virtual void FixedUpdate() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    /// Once, when destroyed (only if Awake ran).
    virtual void OnDestroy() {}

    void destroyNow() override;

private:
    friend struct detail::Lifecycle;
    friend struct detail::Instantiation;
    friend class GameObject;

    std::weak_ptr<GameObject> gameObject_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableDelivered_ = false;  // OnEnable was the last of OnEnable/OnDisable
    bool started_ = false;
    bool destroying_ = false;
};

} // namespace Engine
