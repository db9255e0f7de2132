#pragma once
// The platform SDK of the iOS publisher channel. Its operations are all the
// defaults: on iOS the publisher's native SDK answers through the separate
// receiver IOSQuonPlatformCallback, which this class is not connected to.

#include "main/platform/PlatformSDK.h"

namespace Tech::Vesk::Platform {

class IOSQuonPlatformSDK final : public PlatformSDK {};

} // namespace Tech::Vesk::Platform
