/*
 * Starts crash reporting with the build's application id, turns on the exception handler and
 * labels reports with the player id saved in PlayerPrefs, or an empty one if none is saved.
 */
#include "engine/CrashReportPlugin.h"
#include "engine/PlayerPrefs.h"
#include "main/platform/JPushHelper.h"

#ifndef VESK_BUGLY_APP_ID
#error "VESK_BUGLY_APP_ID must be defined by the build (src/main/platform/sources.cmake)"
#endif

namespace Tech::Vesk::Platform {

constinit const std::string_view BuglyHelper::BuglyAppId = VESK_BUGLY_APP_ID;

void BuglyHelper::Init() {
    Engine::CrashReportPlugin::InitWithAppId(BuglyAppId);
    Engine::CrashReportPlugin::EnableExceptionHandler();
    Engine::CrashReportPlugin::SetUserId(Engine::PlayerPrefs::GetString("LAST_LOGIN_PLAYER_ID", ""));
}

} // namespace Tech::Vesk::Platform
