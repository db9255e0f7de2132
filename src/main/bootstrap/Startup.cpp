/*
 * Brings the game from launch to its update view. Awake prepares the engine, the configuration and
 * the platform services; Start then loads the metadata and the hot-update module, and after that
 * the bundles that hold the view. The order matters because a refused module throws out of Start
 * before any view is shown. Once the view exists it receives the bundles, and this start-up object
 * is destroyed.
 */
#include "main/bootstrap/Startup.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "client/core/VeskEngine.h"
#include "client/core/VeskEngineCom.h"
#include "engine/Application.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/StandaloneInputModule.h"
#include "lite/core/FacadeContext.h"
#include "main/bootstrap/AssemblyDefine.h"
#include "main/bootstrap/FileManager.h"
#include "main/bootstrap/HotUpdateRuntime.h"
#include "main/bootstrap/PlatformUtil.h"
#include "main/log/LogExtension.h"
#include "main/platform/JPushHelper.h"
#include "main/platform/PlatformManager.h"

#ifndef VESK_TEXT_BUNDLE
#error "VESK_TEXT_BUNDLE must be defined by the build (src/main/bootstrap/sources.cmake)"
#endif

namespace Tech::Vesk::Bootstrap {

namespace {

using Logger::LogExtension::Log;
using Logger::LogExtension::LogError;

struct StartupState {
    static constexpr FacadeInfo Facade{"Startup", FacadeLayer::Main, FacadeThreads::Main};
    bool IsDllLoaded = false;
};

StartupState& state() { return FacadeContext<StartupState>::Get(); }

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void ensureEventSystem() {
    // An event system already in the scene is kept; one made here is marked to survive scene
    // changes.
    if (Engine::Object::FindObjectOfType<Engine::EventSystem>()) return;
    auto object = Engine::GameObject::Create("EventSystem");
    object->AddComponent<Engine::EventSystem>();
    object->AddComponent<Engine::StandaloneInputModule>();
    Engine::DontDestroyOnLoad(object);
}

} // namespace

constinit const std::string_view Startup::TextBundle = VESK_TEXT_BUNDLE;

bool Startup::IsDllLoaded() { return state().IsDllLoaded; }

void Startup::Awake() {
    Log(*this, "================ Game Startup ================");
    // An engine component that is already present means the framework is running, so it is not
    // started twice.
    if (!Engine::Object::FindObjectOfType<Client::VeskEngineCom>()) Client::VeskEngine::Start(false);
    Engine::QualitySettings::setVSyncCount(0);
    Engine::Application::setTargetFrameRate(Engine::Screen::refreshRate());
    ensureEventSystem();
    // Loaded before the platform services start, so channel queries made from here on see the real
    // configuration.
    PlatformUtil::LoadPlatformConfig();
    Platform::PlatformManager::PlatformSDK()->Init();
    Platform::JPushHelper::Init();
    Platform::BuglyHelper::Init();
}

void Startup::Start() {
    LoadLocalData();
    ShowUpdateView();
}

std::string Startup::LocalDataPath(std::string_view name) {
    // On Android "Engine.Core.dll" becomes "dlls/android/Engine.Core.dll.bytes". The platform part
    // is lower-cased and the file name keeps its case; a name without ".dll" gets no suffix.
    std::string path = "dlls/" + lowered(PlatformUtil::GetPlatformName()) + "/" + std::string(name);
    if (name.ends_with(".dll")) path += ".bytes";
    return path;
}

std::optional<std::vector<uint8_t>> Startup::ReadLocalData(std::string_view name) {
    return FileManager::Instance()->ReadAllBytes(LocalDataPath(name));
}

void Startup::LoadLocalData() {
    auto& s = state();
    if (s.IsDllLoaded) return;
    // Set before the work, so the flag means that loading has begun; a later call returns at once,
    // even after a refusal.
    s.IsDllLoaded = true;
    auto& runtime = HotUpdateRuntime::Current();
    for (const std::string_view name : AssemblyDefine::AOTMetaAssemblyNames) {
        // A missing file is passed on as an empty span, and the result code is logged without
        // stopping the loop.
        const auto bytes = ReadLocalData(name);
        const auto code = runtime.LoadMetadata(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>(),
                                               ::Runtime::MetadataMode::Superset);
        Log(*this, fmt::format("LoadMetadataForAOTAssembly {0}: {1}", name, ::Runtime::MetadataResultName(code)));
    }
    Log(*this, "LoadAssembly Assembly-Update");
    const auto bytes = ReadLocalData(UpdateAssembly);
    try {
        runtime.LoadModule(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
    } catch (const ::Runtime::ModuleLoadError& e) {
        // The refusal travels on, naming the file; a refused download is never
        // silently replaced by the packaged module.
        const auto files = FileManager::Instance();
        // GetFullPath uses the same order of roots as ReadAllBytes, so this names the copy that
        // was read.
        const std::string path = files->GetFullPath(LocalDataPath(UpdateAssembly));
        std::string text = std::string(e.what()) + " (read from " + path + ")";
        // The map cache lies below the writable folder, so this prefix covers copies from either
        // place.
        if (path.starts_with(files->GetWriteablePath()))
            text += "; this downloaded copy replaces the packaged module, which is not loaded in its place: "
                    "install a whole update, or delete the download to run the packaged game";
        throw ::Runtime::ModuleLoadError(text);
    }
}

void Startup::ShowUpdateView() {
    const auto files = FileManager::Instance();
    LoadedBundles bundles;
    // BundleName comes last because the view is taken from bundles.back() below; a bundle that
    // fails to load ends the method before the view is made.
    for (const std::string_view name : {TextBundle, FontBundle, ResBundle, BundleName}) {
        const std::string path = files->GetBundleFullPath(name);
        auto bundle = Engine::AssetBundle::LoadFromFile(path);
        if (!bundle) {
            LogError(*this, fmt::format("Cannot load bundle {0} from {1}", name, path));
            return;
        }
        bundles.push_back(std::move(bundle));
    }
    const auto view = bundles.back()->LoadAsset<Engine::GameObject>(AssetName);
    if (!view) {
        LogError(*this, "Cannot load asset UpdateView from update");
        return;
    }
    const auto instance = Engine::Instantiate(view);
    if (!instance) return;  // the engine has said why
    instance->setName(std::string(AssetName));
    // The message passes the bundle list to the new view before this object goes away.
    instance->SendMessage("SetLoadedBundles", bundles);
    // Reached only when the view exists; the earlier returns leave the start-up object in place.
    Engine::Destroy(gameObject());
}

} // namespace Tech::Vesk::Bootstrap
