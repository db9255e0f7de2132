#pragma once
// SceneObjectStore: engine objects made at run time (for example texture
// copies of sprites), kept in the counted form of loaded assets. The last
// released reference destroys the object. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "client/assets/AssetInstance.h"
#include "lite/core/FacadeContext.h"

namespace Tech::Vesk::Client::Assets {

class SceneObjectStore {
public:
    SceneObjectStore() = delete;

    /// The facade's process-wide state, in one object (reset between tests).
    struct State {
        static constexpr FacadeInfo Facade{"SceneObjectStore", FacadeLayer::Client, FacadeThreads::Main};
        std::map<std::string, std::shared_ptr<AssetInstance>, std::less<>> instances;
    };
    static State& state();

    /// A new reference to the object stored under `name`, or null.
    static std::shared_ptr<AssetRef> Find(std::string_view name);
    /// Stores `obj` under `name` and returns its first reference; null when
    /// `obj` is not alive. Throws std::invalid_argument when `name` is in use.
    static std::shared_ptr<AssetRef> NewAsset(const std::string& name, const std::shared_ptr<Engine::Object>& obj);

private:
    static void removeInstance(const std::shared_ptr<AssetInstance>& instance);
};

} // namespace Tech::Vesk::Client::Assets
