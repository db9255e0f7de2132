/*
 * Derives the platform name from the engine and the channel from a configuration text, both kept
 * in the facade's state. LoadPlatformConfig must run before the channel queries can report
 * anything but "debug".
 */
#include "main/bootstrap/PlatformUtil.h"

#include "lite/core/FacadeContext.h"
#include "main/bootstrap/FileManager.h"

#ifndef VESK_STORE_URL
#error "VESK_STORE_URL must be defined by the build (src/main/bootstrap/sources.cmake)"
#endif

namespace Tech::Vesk::Bootstrap {

namespace {

struct PlatformUtilState {
    static constexpr FacadeInfo Facade{"PlatformUtil", FacadeLayer::Main, FacadeThreads::Main};
    std::string platformConfig;
    std::string platformName;
};

PlatformUtilState& state() { return FacadeContext<PlatformUtilState>::Get(); }

} // namespace

constinit const std::string_view PlatformUtil::StoreUrl = VESK_STORE_URL;

const std::string& PlatformUtil::GetPlatformName() {
    auto& s = state();
    // Empty means not yet worked out; the mapping returns one of two non-empty names, so it runs
    // once.
    if (s.platformName.empty()) s.platformName = GetPlatformForAssetBundles(Engine::Application::platform());
    return s.platformName;
}

std::string PlatformUtil::GetPlatformForAssetBundles(Engine::Platform platform) {
    return std::string(platform == Engine::Platform::IOS ? PlatformIOS : PlatformAndroid);
}

void PlatformUtil::LoadPlatformConfig() {
    // Creating the FileManager calls GetPlatformName, which works without the configuration, so
    // there is no cycle. A missing file gives "", hence the debug channel.
    std::string text = FileManager::Instance()->ReadAllText(std::string(ConfigFileName));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    state().platformConfig = std::move(text);
}

const std::string& PlatformUtil::PlatformConfig() { return state().platformConfig; }

bool PlatformUtil::IsAndroidQuonPlatform() {
    // Both halves must agree: a text starting with "ios_quon" on Android matches neither platform
    // test, and GetChannel then returns "debug".
    return state().platformConfig.starts_with("android_quon") && GetPlatformName() == PlatformAndroid;
}

bool PlatformUtil::IsIOSQuonPlatform() {
    return state().platformConfig.starts_with("ios_quon") && GetPlatformName() == PlatformIOS;
}

std::string PlatformUtil::GetChannel() {
    return IsAndroidQuonPlatform() || IsIOSQuonPlatform() ? state().platformConfig : "debug";
}

bool PlatformUtil::IsDebugPlatform() { return GetChannel() == "debug"; }

} // namespace Tech::Vesk::Bootstrap
