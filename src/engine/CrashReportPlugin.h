#pragma once
// A stand-in for the engine plugin of a crash-report service: it records
// every call in order and reports nothing anywhere. Main thread only;
// Player::Shutdown forgets the calls.

#include <string_view>
#include <vector>

#include "engine/PluginCall.h"

namespace Engine {

class CrashReportPlugin {
public:
    CrashReportPlugin() = delete;

    static void InitWithAppId(std::string_view appId);
    /// Unhandled failures are reported to the service from now on.
    static void EnableExceptionHandler();
    static void SetUserId(std::string_view userId);

    /// The calls made since the start (or Reset), oldest first.
    static std::vector<PluginCall> calls();
    static void Reset();
};

} // namespace Engine
