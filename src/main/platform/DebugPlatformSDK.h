#pragma once
// The platform SDK of every build whose configuration names no publisher
// platform: logout and the Facebook check succeed at once, the rating page
// opens the store's web page, everything else does nothing.

#include "main/platform/PlatformSDK.h"

namespace Tech::Vesk::Platform {

class DebugPlatformSDK final : public PlatformSDK {
public:
    /// Calls onLogout(true) before it returns.
    void SDKLogout(BoolCallback onLogout) override;
    /// Calls onResult(true) before it returns.
    void CheckBindFacebook(BoolCallback onResult) override;
    /// Asks the operating system to open PlatformUtil::StoreUrl.
    void GotoRatePage() override;
};

} // namespace Tech::Vesk::Platform
