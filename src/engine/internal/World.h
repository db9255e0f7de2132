#pragma once
// Process-wide scene state shared by the engine's translation units. Not
// part of the public interface.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Component;
class GameObject;
class Object;
} // namespace Engine

namespace Engine::detail {

/// Every live scene object and component, plus the frame's pending work.
struct WorldState {
    std::vector<std::shared_ptr<GameObject>> objects;      // creation order
    std::vector<std::shared_ptr<GameObject>> roots;        // sibling order of the roots
    std::vector<std::shared_ptr<Component>> components;    // creation order
    std::vector<std::shared_ptr<Object>> pendingDestroy;   // Destroy calls during a frame
    std::optional<std::string> pendingScene;               // LoadScene during a frame
    std::string sceneName = "Main";
    bool inFrame = false;
};

WorldState& world();

/// Destroys everything queued by Destroy, including what those
/// destructions queue in turn.
void flushDestroyed();
/// Performs a scene load requested during the frame.
void flushSceneLoad();
/// Destroys every live object at once.
void destroyAll();

/// Removes the first element of `items` that holds `item`.
template <class T, class U>
void eraseItem(std::vector<std::shared_ptr<T>>& items, const U* item) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->get() == item) {
            items.erase(it);
            return;
        }
    }
}

} // namespace Engine::detail
