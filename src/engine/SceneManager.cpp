/*
 * Replaces the scene by destroying root objects, storing the new name and then calling the
 * registered listeners, in that order. A request made inside a frame is parked in the world state
 * until flushSceneLoad takes it out.
 */
#include "engine/SceneManager.h"

#include <utility>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/TypeName.h"
#include "engine/internal/Alive.h"
#include "engine/internal/World.h"

namespace Engine {
namespace {

struct Listeners {
    std::vector<std::pair<int, SceneManager::Loaded>> entries;
    int nextToken = 1;
};

Listeners& listeners() {
    static Listeners state;
    return state;
}

void loadNow(std::string name) {
    auto& world = detail::world();
    // The loop runs over a copy, so it stays valid if destruction edits world.roots.
    for (const auto& root : std::vector(world.roots))
        if (detail::alive(root) && !root->survivesSceneLoad()) DestroyImmediate(root);
    world.sceneName = std::move(name);
    // The copy lets a listener add or remove listeners: an added one first hears of the next load,
    // a removed one may still be called in this round.
    for (auto& [token, listener] : std::vector(listeners().entries)) {
        try {
            listener(world.sceneName);
        } catch (...) {
            Debug::LogError("Scene-loaded listener threw " + DescribeCurrentException());
        }
    }
}

} // namespace

const std::string& SceneManager::activeSceneName() { return detail::world().sceneName; }

void SceneManager::LoadScene(std::string name) {
    auto& world = detail::world();
    if (world.inFrame) world.pendingScene = std::move(name);
    else loadNow(std::move(name));
}

int SceneManager::AddSceneLoaded(Loaded listener) {
    // Token 0 matches no entry, since counting starts at 1.
    if (!listener) return 0;
    auto& state = listeners();
    const int token = state.nextToken++;
    state.entries.emplace_back(token, std::move(listener));
    return token;
}

void SceneManager::RemoveSceneLoaded(int token) {
    std::erase_if(listeners().entries, [token](const auto& entry) { return entry.first == token; });
}

namespace detail {
void flushSceneLoad() {
    // The slot is emptied before loading, so a request parked by a listener is kept.
    if (auto pending = std::exchange(world().pendingScene, std::nullopt)) loadNow(std::move(*pending));
}
} // namespace detail

} // namespace Engine
