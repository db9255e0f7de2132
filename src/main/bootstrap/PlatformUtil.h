#pragma once
// PlatformUtil: the platform's name for file paths, and the one-line
// platform configuration "platform_config" that selects the publisher
// channel. Until LoadPlatformConfig has run, every query treats the build as
// a debug-channel build. Main thread only.

#include <string>
#include <string_view>

#include "engine/Application.h"

namespace Tech::Vesk::Bootstrap {

class PlatformUtil {
public:
    PlatformUtil() = delete;

    static constexpr std::string_view PlatformAndroid = "Android";
    static constexpr std::string_view PlatformIOS = "iOS";
    static constexpr std::string_view ConfigFileName = "platform_config";
    /// The application's store page (a build setting, VESK_STORE_URL).
    static const std::string_view StoreUrl;

    /// "Android" or "iOS" for the engine's run-time platform (cached on first use).
    static const std::string& GetPlatformName();
    /// "iOS" for the iPhone player platform, "Android" for every other.
    static std::string GetPlatformForAssetBundles(Engine::Platform platform);
    /// Reads "platform_config" through FileManager::ReadAllText and keeps it
    /// without its trailing carriage returns and line feeds.
    static void LoadPlatformConfig();
    /// The configuration text as loaded ("" before LoadPlatformConfig).
    static const std::string& PlatformConfig();
    /// The configuration starts with "android_quon" and the platform is Android.
    static bool IsAndroidQuonPlatform();
    /// The configuration starts with "ios_quon" and the platform is iOS.
    static bool IsIOSQuonPlatform();
    /// The configuration on a publisher platform, otherwise "debug".
    static std::string GetChannel();
    static bool IsDebugPlatform();
};

} // namespace Tech::Vesk::Bootstrap
