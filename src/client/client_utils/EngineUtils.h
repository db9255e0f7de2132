#pragma once
// EngineUtils: scene object and component look-ups with optional error
// reporting, the full path name of a scene object, and the null vectors.

#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "client/core/IsAlive.h"
#include "client/core/Vectors.h"
#include "engine/GameObject.h"
#include "engine/TypeName.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Utils {

class EngineUtils {
public:
    EngineUtils() = delete;

    /// The lowest float in every component: "no position".
    static constexpr Vector2 NullVector2{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    static constexpr Vector3 NullVector3{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                                         std::numeric_limits<float>::lowest()};

    /// The engine's global look-up by name or path; logs "Cannot find
    /// SceneObject : <name>" when none is found and `required`.
    static std::shared_ptr<Engine::GameObject> FindSceneObject(std::string_view name, bool required = false);
    /// The look-up below `t`; logs "Cannot find SceneObject : <name> at <t's
    /// name>" when none is found and `required`.
    static std::shared_ptr<Engine::GameObject> FindSceneObject(const std::shared_ptr<Engine::GameObject>& t,
                                                               std::string_view name, bool required = false);

    template <class T>
    static std::shared_ptr<T> GetComponent(const std::shared_ptr<Engine::GameObject>& go, bool required = false) {
        auto found = IsAlive(go) ? go->GetComponent<T>() : nullptr;
        if (!found && required) logMissingComponent(Engine::TypeName(typeid(T)), go.get());
        return found;
    }
    template <class T>
    static std::shared_ptr<T> GetComponent(std::string_view name, bool required = false) {
        auto go = FindSceneObject(name, required);
        return go ? GetComponent<T>(go, required) : nullptr;
    }
    template <class T>
    static std::shared_ptr<T> GetComponent(const std::shared_ptr<Engine::GameObject>& t, std::string_view name,
                                           bool required = false) {
        auto go = FindSceneObject(t, name, required);
        return go ? GetComponent<T>(go, required) : nullptr;
    }

    // A literal name must not turn into the `required` flag of the form above.
    template <class T>
    static std::shared_ptr<T> GetComponent(const std::shared_ptr<Engine::GameObject>& t, const char* name,
                                           bool required = false) {
        return GetComponent<T>(t, std::string_view(name), required);
    }

    template <class T>
    static std::shared_ptr<T> GetOrNewComponent(const std::shared_ptr<Engine::GameObject>& go) {
        if (!IsAlive(go)) return nullptr;
        if (auto found = go->GetComponent<T>()) return found;
        return go->AddComponent<T>();
    }
    template <class T>
    static std::shared_ptr<T> GetOrNewComponent(std::string_view name, bool required = false) {
        auto go = FindSceneObject(name, required);
        return go ? GetOrNewComponent<T>(go) : nullptr;
    }
    template <class T>
    static std::shared_ptr<T> GetOrNewComponent(const std::shared_ptr<Engine::GameObject>& t, std::string_view name,
                                                bool required = false) {
        auto go = FindSceneObject(t, name, required);
        return go ? GetOrNewComponent<T>(go) : nullptr;
    }
    template <class T>
    static bool HasComponent(const std::shared_ptr<Engine::GameObject>& go) {
        return IsAlive(go) && go->GetComponent<T>() != nullptr;
    }

    /// The names of the root and of every node down to `tf`, joined with ".";
    /// empty for none.
    static std::string GetFullName(const Engine::GameObject* tf);
    static std::string GetFullName(const std::shared_ptr<Engine::GameObject>& tf) { return GetFullName(tf.get()); }
    /// "<name> (GameObject)", the text form of a scene object in messages.
    static std::string Describe(const Engine::GameObject* go);

private:
    static void logMissingComponent(const std::string& typeName, const Engine::GameObject* go);
};

} // namespace Tech::Vesk::Client::Utils
