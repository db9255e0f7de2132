/*
 * Turns changes in a component's state into calls of its virtual hooks. Switching a component or
 * syncing an object tree leads to Lifecycle::sync, which compares the wanted state with flags that
 * record what was delivered, and calls Awake, OnEnable or OnDisable on a difference. The frame
 * functions read the same flags to decide whether a hook is due. Hooks run through guarded, which
 * logs what they throw. Lifecycle::destroy delivers the closing hooks before it detaches the
 * component.
 */
#include "engine/Component.h"

#include "engine/Coroutine.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/TypeName.h"
#include "engine/internal/Alive.h"
#include "engine/internal/Lifecycle.h"
#include "engine/internal/Runners.h"
#include "engine/internal/World.h"

namespace Engine {
namespace {

// The text of a component for an error line; ToString is game code and may
// fail itself.
std::string describe(const Component& component) {
    try {
        return component.ToString();
    } catch (...) {
        return component.name() + " (" + TypeName(typeid(component)) + ")";
    }
}

template <class F>
void guarded(const Component& component, std::string_view hook, F&& call) noexcept {
    try {
        call();
    } catch (...) {
        std::string text(hook);
        text += " of " + describe(component) + " threw " + DescribeCurrentException();
        Debug::LogError(text);
    }
}

} // namespace

Component::Component() = default;

Component::~Component() = default;

void Component::setName(std::string name) {
    if (auto object = gameObject()) object->setName(std::move(name));
    else assignName(std::move(name));
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    detail::Lifecycle::sync(*this);
}

bool Component::isActiveAndEnabled() const {
    if (!enabled_ || isDestroyed()) return false;
    auto object = gameObject();
    return object && object->activeInHierarchy();
}

std::string Component::ToString() const { return name() + " (" + TypeName(typeid(*this)) + ")"; }

std::shared_ptr<RoutineHandle> Component::StartRoutine(std::shared_ptr<IRoutine> routine) {
    if (!routine) {
        Debug::LogError("Can't start a routine on " + describe(*this) + ": the routine is null");
        return nullptr;
    }
    auto object = gameObject();
    // Testing destroying_ as well keeps OnDisable and OnDestroy from starting routines during
    // destruction. enabled_ plays no part: a disabled component on an active object can host
    // routines.
    if (isDestroyed() || destroying_ || !object) {
        Debug::LogError("Can't start a routine on " + describe(*this) + ": the component is destroyed");
        return nullptr;
    }
    if (!object->activeInHierarchy()) {
        Debug::LogError("Can't start a routine on " + describe(*this) + ": the game object '" + object->name() +
                        "' is inactive");
        return nullptr;
    }
    return detail::RoutineRunner::start(*this, std::move(routine));
}

std::shared_ptr<RoutineHandle> Component::StartRoutine(Coroutine routine) {
    return StartRoutine(std::make_shared<Coroutine>(std::move(routine)));
}

void Component::StopRoutine(const std::shared_ptr<RoutineHandle>& handle) {
    if (handle && handle->host().get() == this) detail::RoutineRunner::stop(*handle);
}

void Component::StopAllRoutines() { detail::RoutineRunner::stopAll(*this); }

void Component::destroyNow() { detail::Lifecycle::destroy(*this); }

namespace detail {

void Lifecycle::sync(Component& c) {
    if (c.isDestroyed()) return;
    auto object = c.gameObject();
    // Without a scene object no hook runs; a changed enabled_ is kept for a later sync.
    if (!object) return;
    if (object->activeInHierarchy() && !c.destroying_) {
        if (!c.awoken_) {
            // Set before the call because Awake may call setEnabled and re-enter sync; a second
            // Awake is ruled out even if this one throws.
            c.awoken_ = true;
            guarded(c, "Awake", [&] { c.Awake(); });
        }
        // Awake may have changed the state; decide afresh.
        const bool wanted = c.enabled_ && !c.destroying_ && !c.isDestroyed() && object->activeInHierarchy();
        // If Awake calls setEnabled(false) and then setEnabled(true), the nested sync has already
        // delivered OnEnable, so wanted is true here but the hook is not repeated.
        if (wanted && !c.enableDelivered_) {
            c.enableDelivered_ = true;
            guarded(c, "OnEnable", [&] { c.OnEnable(); });
        } else if (!wanted && c.enableDelivered_) {
            c.enableDelivered_ = false;
            guarded(c, "OnDisable", [&] { c.OnDisable(); });
        }
        // Leaves routines running when the component is merely disabled; an inactive object stops
        // them below.
        return;
    }
    if (c.enableDelivered_) {
        c.enableDelivered_ = false;
        guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
    RoutineRunner::stopAll(c);
}

void Lifecycle::syncTree(GameObject& object) {
    auto keepAlive = object.self();
    // Both loops walk copies, since hooks may add or remove components and children meanwhile.
    for (const auto& component : std::vector(object.components_)) sync(*component);
    for (const auto& child : std::vector(object.children_))
        if (detail::alive(child)) syncTree(*child);
}

void Lifecycle::fixedUpdate(Component& c) {
    // started_ is not tested, so FixedUpdate can arrive before Start.
    if (c.enableDelivered_ && !c.isDestroyed()) guarded(c, "FixedUpdate", [&] { c.FixedUpdate(); });
}

void Lifecycle::start(Component& c) {
    if (c.started_ || !c.enableDelivered_ || c.isDestroyed()) return;
    c.started_ = true;
    guarded(c, "Start", [&] { c.Start(); });
}

void Lifecycle::update(Component& c) {
    if (c.started_ && c.enableDelivered_ && !c.isDestroyed()) guarded(c, "Update", [&] { c.Update(); });
}

void Lifecycle::pause(Component& c, bool paused) {
    // Tests awoken_ rather than enableDelivered_, so a disabled component that has woken is told
    // too.
    if (c.awoken_ && !c.isDestroyed()) guarded(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
}

void Lifecycle::focus(Component& c, bool focused) {
    if (c.awoken_ && !c.isDestroyed()) guarded(c, "OnApplicationFocus", [&] { c.OnApplicationFocus(focused); });
}

void Lifecycle::quit(Component& c) {
    if (c.awoken_ && !c.isDestroyed()) guarded(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); });
}

void Lifecycle::destroy(Component& c) {
    if (c.destroying_ || c.isDestroyed()) return;
    c.destroying_ = true;
    // Detaching and erasing below may drop the last owners while c is still in use.
    auto keepAlive = c.shared_from_this();
    RoutineRunner::stopAll(c);
    if (c.enableDelivered_) {
        c.enableDelivered_ = false;
        guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.awoken_) guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    RoutineRunner::stopAll(c);
    if (auto object = c.gameObject()) object->detachComponent(c);
    eraseItem(world().components, &c);
    // Qualified to bypass the override: a virtual call would re-enter this function, return at the
    // destroying_ check and leave the base class's part undone.
    c.Object::destroyNow();
}

} // namespace detail
} // namespace Engine
