#pragma once
// Delivery of component hooks. Every hook call is guarded: a failure is
// reported to the engine log and the caller goes on.

#include <string_view>

namespace Engine {
class Component;
class GameObject;
} // namespace Engine

namespace Engine::detail {

/// The engine's side of the component hooks.
struct Lifecycle {
    /// Brings one component in line with its object's state: Awake once the
    /// object is active, then OnEnable/OnDisable as active-and-enabled
    /// changes; routines stop while the object is inactive.
    static void sync(Component& component);
    /// sync for every component of `object` and of its subtree, parents first.
    static void syncTree(GameObject& object);

    static void fixedUpdate(Component& component);
    static void start(Component& component);
    static void update(Component& component);
    static void pause(Component& component, bool paused);
    static void focus(Component& component, bool focused);
    static void quit(Component& component);

    /// Destroys one component: routines stop, OnDisable if it was enabled,
    /// OnDestroy if it had Awake; then it leaves its object and the scene.
    static void destroy(Component& component);
};

} // namespace Engine::detail
