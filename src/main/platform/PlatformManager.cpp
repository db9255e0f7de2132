/*
 * Creates the platform SDK object on first request and keeps it, with the restart delay, in one
 * shared state. Later requests return the stored object without looking at the platform again.
 */
#include "main/platform/PlatformManager.h"

#include "lite/core/FacadeContext.h"
#include "main/bootstrap/PlatformUtil.h"
#include "main/platform/AndroidQuonPlatformSDK.h"
#include "main/platform/DebugPlatformSDK.h"
#include "main/platform/IOSQuonPlatformSDK.h"

namespace Tech::Vesk::Platform {

namespace {

struct PlatformManagerState {
    static constexpr FacadeInfo Facade{"PlatformManager", FacadeLayer::Main, FacadeThreads::Main};
    int32_t RestartDelay = PlatformManager::DefaultDelay;
    std::shared_ptr<PlatformSDK> platformSDK;
};

PlatformManagerState& state() { return FacadeContext<PlatformManagerState>::Get(); }

} // namespace

int32_t PlatformManager::RestartDelay() { return state().RestartDelay; }
void PlatformManager::SetRestartDelay(int32_t delay) { state().RestartDelay = delay; }

// Returns a reference to the stored pointer, not a copy; a caller that wants to share ownership
// copies it. The object is only constructed here, and calling its Init is left to the caller.
const std::shared_ptr<PlatformSDK>& PlatformManager::PlatformSDK() {
    auto& s = state();
    if (!s.platformSDK) {
        using Bootstrap::PlatformUtil;
        if (PlatformUtil::IsAndroidQuonPlatform()) s.platformSDK = std::make_shared<AndroidQuonPlatformSDK>();
        else if (PlatformUtil::IsIOSQuonPlatform()) s.platformSDK = std::make_shared<IOSQuonPlatformSDK>();
        else s.platformSDK = std::make_shared<DebugPlatformSDK>();
    }
    return s.platformSDK;
}

} // namespace Tech::Vesk::Platform
