#pragma once
// PlatformManager: chooses the platform SDK once per process from the
// platform configuration and hands the same object to every caller. The
// first read decides: a read before PlatformUtil::LoadPlatformConfig sees
// the empty configuration and chooses DebugPlatformSDK for good. Main thread
// only.

#include <cstdint>
#include <memory>

#include "main/platform/PlatformSDK.h"

namespace Tech::Vesk::Platform {

class PlatformManager {
public:
    PlatformManager() = delete;

    static constexpr int32_t DefaultDelay = 60000;
    static constexpr int32_t ExtendDelay = 600000;

    /// For game code; nothing in the framework reads or changes it (60000 at start).
    static int32_t RestartDelay();
    static void SetRestartDelay(int32_t delay);

    /// The process's SDK: AndroidQuonPlatformSDK on the Android publisher
    /// channel, IOSQuonPlatformSDK on the iOS one, DebugPlatformSDK otherwise.
    static const std::shared_ptr<Platform::PlatformSDK>& PlatformSDK();
};

} // namespace Tech::Vesk::Platform
