#pragma once
// Scene changes. The stand-in has one scene at a time: loading a scene
// clears every object that is not marked to survive and then announces the
// new scene by name.

#include <functional>
#include <string>

namespace Engine {

/// Static facade over the current scene.
class SceneManager {
public:
    using Loaded = std::function<void(const std::string& sceneName)>;

    /// Name of the current scene (default "Main").
    static const std::string& activeSceneName();

    /// Destroys every live root object not marked with DontDestroyOnLoad
    /// (with its subtree), makes `name` the current scene and fires the
    /// scene-loaded listeners. Called during a frame, all of this happens at
    /// the end of that frame, after deferred destruction, and the last
    /// request of the frame wins; otherwise it happens at once.
    static void LoadScene(std::string name);

    /// Adds a scene-loaded listener; returns its removal token.
    static int AddSceneLoaded(Loaded listener);
    static void RemoveSceneLoaded(int token);
};

} // namespace Engine
