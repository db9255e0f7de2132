#pragma once
// JPushHelper: the game's bridge to the push-notification service, through
// its engine plugin. It lives on the persistent scene object "JPushHelper",
// where the plugin sends its callbacks (each one is only logged). On the
// debug channel every call into the service is skipped, so development
// builds never reach it. Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "main/log/LogMarkers.h"

namespace Tech::Vesk::Platform {

/// Ids of the local notifications the game schedules.
enum class LocalNotificationID : int32_t { ActivityStart = 1 };

/// A local notification waiting to be handed to the service.
struct PushData {
    LocalNotificationID PushId = LocalNotificationID::ActivityStart;
    int32_t RemainTime = 0;  ///< the delay, as the service's broadcast time (seconds)
    std::string title;
    std::string content;
};

class JPushHelper final : public Engine::Component, public Logger::ILog {
public:
    /// The name of its scene object, where the plugin sends callbacks.
    static constexpr std::string_view ObjectName = "JPushHelper";

    /// Once per process: creates the persistent "JPushHelper" object with
    /// this component and, unless on the debug channel, starts the plugin.
    static void Init();
    /// The single instance, or null before Init.
    static std::shared_ptr<JPushHelper> Instance();

    /// "" on the debug channel.
    std::string GetRegistrationId();
    void SetAlias(const std::string& alias);
    void SetTags(const std::vector<std::string>& tags);
    void AddTags(const std::vector<std::string>& tags);
    /// Queues a notification (on every channel).
    void AddLocalNotification(LocalNotificationID id, int32_t time, std::string title, std::string content);
    /// Hands every queued notification to the service, oldest first (not on
    /// the debug channel, where they stay queued).
    void AddLocalNotification();
    void ClearAllLocalNotification();

    const std::deque<PushData>& PushDataQue() const noexcept { return pushDataQue_; }
    /// The sequence number of the next alias or tag request.
    int32_t CallbackId() const noexcept { return callbackId_; }

    // The plugin's callbacks, by name, each with one text; only logged.
    void OnReceiveMessage(const std::string& jsonStr);
    void OnReceiveNotification(const std::string& jsonStr);
    void OnOpenNotification(const std::string& jsonStr);
    void OnJPushTagOperateResult(const std::string& result);
    void OnJPushAliasOperateResult(const std::string& result);
    void OnGetRegistrationId(const std::string& result);
    void OnMobileNumberOperatorResult(const std::string& result);

private:
    std::deque<PushData> pushDataQue_;
    int32_t callbackId_ = 0;
};

/// BuglyHelper: starts the crash-report service through its engine plugin.
class BuglyHelper {
public:
    BuglyHelper() = delete;

    /// The service's application id (a build setting, VESK_BUGLY_APP_ID).
    static const std::string_view BuglyAppId;

    /// Starts the service with BuglyAppId, turns on its reports of unhandled
    /// failures, and names the player of the last login (the player
    /// preference "LAST_LOGIN_PLAYER_ID", "" until the game stores one).
    static void Init();
};

} // namespace Tech::Vesk::Platform
