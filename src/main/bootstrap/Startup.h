#pragma once
// Startup: the engine component of the first scene and the system's entry
// point. When it is created it starts the framework's engine driver, fixes
// the frame rate, makes sure a UI event system exists, loads the platform
// configuration and starts the platform SDK, the push service and the
// crash-report service. Before its first frame it loads the metadata of the
// host's modules and the hot-update module "Assembly-Update", loads the four
// bundles of the update screen, instantiates "UpdateView" from them, hands
// it the bundles with the engine message "SetLoadedBundles" and destroys its
// own scene object. From then on the hot-update module drives the game.
//
// The update screen's component receives the bundles as LoadedBundles, in
// the order text-rendering, "font", "ui_common_init", "update", and owns them
// from then on. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Component.h"
#include "main/log/LogMarkers.h"

namespace Tech::Vesk::Bootstrap {

/// The argument of "SetLoadedBundles".
using LoadedBundles = std::vector<std::shared_ptr<Engine::AssetBundle>>;

class Startup final : public Engine::Component, public Logger::ILog {
public:
    /// The text-rendering bundle (a build setting, VESK_TEXT_BUNDLE).
    static const std::string_view TextBundle;
    static constexpr std::string_view FontBundle = "font";
    static constexpr std::string_view ResBundle = "ui_common_init";
    static constexpr std::string_view BundleName = "update";
    static constexpr std::string_view AssetName = "UpdateView";
    /// The hot-update module's file name.
    static constexpr std::string_view UpdateAssembly = "Assembly-Update.dll";

    /// True once a start-up has begun loading code: code loads once per process.
    static bool IsDllLoaded();

    /// Loads the metadata of the host's modules, then the hot-update module
    /// (once per process). Metadata results are only logged; a module that
    /// cannot be loaded throws Runtime::ModuleLoadError, naming the file.
    void LoadLocalData();
    /// The bytes of the code file `name` ("dlls/<platform>/<name>.bytes"),
    /// downloaded copies first; none when there is no such file.
    std::optional<std::vector<uint8_t>> ReadLocalData(std::string_view name);
    /// The relative path ReadLocalData reads for `name`.
    static std::string LocalDataPath(std::string_view name);
    /// Loads the update screen's bundles, shows "UpdateView", hands it the
    /// bundles and destroys the start-up object; stops at the first bundle
    /// or asset that cannot be loaded, with an error naming what was tried.
    void ShowUpdateView();

protected:
    void Awake() override;
    void Start() override;
};

} // namespace Tech::Vesk::Bootstrap
