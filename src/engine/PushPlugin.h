#pragma once
// A stand-in for the engine plugin of a push-notification service. It keeps
// no connection to any service: it records every call in order, answers
// GetRegistrationId with what a test set, and delivers the service's
// callbacks by name, with one text, to the scene object that Init named.
// Main thread only; Player::Shutdown forgets everything.

#include <string>
#include <string_view>
#include <vector>

#include "engine/PluginCall.h"

namespace Engine {

class PushPlugin {
public:
    PushPlugin() = delete;

    /// Starts the plugin; callbacks go to the scene object named `gameObjectName`.
    static void Init(std::string_view gameObjectName);
    static void SetDebug(bool enable);
    /// Turns on the service's permission prompt (the plugin's "auth" switch).
    static void SetAuth(bool enable);
    /// The device's id with the service ("" until a test sets one).
    static std::string GetRegistrationId();
    /// Alias and tag requests carry a sequence number that the service echoes in its callback.
    static void SetAlias(int sequence, std::string_view alias);
    static void SetTags(int sequence, const std::vector<std::string>& tags);
    static void AddTags(int sequence, const std::vector<std::string>& tags);
    /// A local notification; `broadcastTime` is a delay in seconds.
    static void AddLocalNotification(int builderId, std::string_view content, std::string_view title, int notificationId,
                                     int broadcastTime, std::string_view extras);
    static void ClearAllNotifications();
    static void SetBadgeNumber(int badge);

    // For tests and tools ---------------------------------------------------

    /// The calls made since the start (or Reset), oldest first.
    static std::vector<PluginCall> calls();
    /// The scene object Init named ("" before Init).
    static std::string callbackObject();
    static void setRegistrationId(std::string id);
    /// Delivers the service's callback `method` with `argument` to the
    /// callback object, as the service does (engine message, main thread).
    /// False when there is no such object.
    static bool SendCallback(std::string_view method, std::string argument);
    /// Forgets the calls, the callback object and the registration id.
    static void Reset();
};

} // namespace Engine
