#include "engine/Object.h"

#include <atomic>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/internal/Alive.h"
#include "engine/internal/World.h"

namespace Engine {
namespace {
std::atomic<int> nextInstanceId{1};
}

Object::Object(std::string name) : name_(std::move(name)), instanceId_(nextInstanceId++) {}

Object::~Object() = default;

void Object::setName(std::string name) { name_ = std::move(name); }

void Object::destroyNow() { destroyed_ = true; }

std::vector<std::shared_ptr<Object>> Object::sceneObjects(bool includeInactive) {
    std::vector<std::shared_ptr<Object>> found;
    // A copy: the caller may act on what it finds.
    for (const auto& object : std::vector(detail::world().objects)) {
        if (!detail::alive(object) || (!includeInactive && !object->activeInHierarchy())) continue;
        found.push_back(object);
        for (auto& component : object->components()) found.push_back(std::move(component));
    }
    return found;
}

void Destroy(const std::shared_ptr<Object>& object) {
    if (!detail::alive(object)) return;
    auto& world = detail::world();
    if (!world.inFrame) {
        DestroyImmediate(object);
        return;
    }
    for (const auto& pending : world.pendingDestroy)
        if (pending == object) return;
    world.pendingDestroy.push_back(object);
}

void DestroyImmediate(const std::shared_ptr<Object>& object) {
    if (!detail::alive(object)) return;
    // `object` keeps it alive while the overrides run.
    object->destroyNow();
}

namespace detail {

WorldState& world() {
    static WorldState state;
    return state;
}

void flushDestroyed() {
    auto& pending = world().pendingDestroy;
    while (!pending.empty()) {
        auto batch = std::move(pending);
        pending.clear();
        for (const auto& object : batch) DestroyImmediate(object);
    }
}

void destroyAll() {
    auto& state = world();
    // OnDestroy may create objects; a few passes catch those, and a hook that
    // creates one on every pass must not hang the teardown.
    for (int pass = 0; pass < 8 && !state.roots.empty(); ++pass)
        for (const auto& root : std::vector(state.roots)) DestroyImmediate(root);
    if (!state.roots.empty()) Debug::LogError("Objects kept being created while everything was destroyed");
    state.pendingDestroy.clear();
}

} // namespace detail
} // namespace Engine
