/*
 * Answers within the call itself: a callback runs before the operation returns, not later from a
 * queue, and an empty callback is skipped.
 */
#include "main/platform/DebugPlatformSDK.h"

#include "engine/Application.h"
#include "main/bootstrap/PlatformUtil.h"

namespace Tech::Vesk::Platform {

void DebugPlatformSDK::SDKLogout(BoolCallback onLogout) {
    if (onLogout) onLogout(true);
}

void DebugPlatformSDK::CheckBindFacebook(BoolCallback onResult) {
    if (onResult) onResult(true);
}

void DebugPlatformSDK::GotoRatePage() { Engine::Application::OpenURL(Bootstrap::PlatformUtil::StoreUrl); }

} // namespace Tech::Vesk::Platform
