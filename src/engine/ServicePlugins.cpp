// The stand-ins of the push and crash-report plugins: call records only.
#include <string>

#include "engine/CrashReportPlugin.h"
#include "engine/GameObject.h"
#include "engine/PushPlugin.h"

namespace Engine {

namespace {

// Everything the push side remembers between calls; Reset replaces it as a whole.
struct PushState {
    std::vector<PluginCall> calls;
    std::string callbackObject;
    std::string registrationId;
};

// The state is built on first use, so it does not depend on the order in which static objects are
// initialised.
PushState& push() {
    static PushState state;
    return state;
}

std::vector<PluginCall>& crashCalls() {
    static std::vector<PluginCall> calls;
    return calls;
}

std::string text(bool value) { return value ? "true" : "false"; }

// {"a", "b"} becomes "[a, b]" and an empty list "[]". Items are not quoted or escaped, so an item
// that itself contains ", " looks like two.
std::string joined(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out + "]";
}

void record(std::vector<PluginCall>& calls, std::string method, std::vector<std::string> args = {}) {
    calls.push_back({std::move(method), std::move(args)});
}

} // namespace

// SetAlias with sequence 3 and alias "x" reads "SetAlias(3, x)"; a call without arguments ends in
// "()".
std::string PluginCall::ToString() const {
    std::string out = method + "(";
    for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
    return out + ")";
}

void PushPlugin::Init(std::string_view gameObjectName) {
    // SendCallback looks this name up later. A second Init replaces the name but keeps the calls
    // recorded so far.
    push().callbackObject = gameObjectName;
    record(push().calls, "Init", {std::string(gameObjectName)});
}
void PushPlugin::SetDebug(bool enable) { record(push().calls, "SetDebug", {text(enable)}); }
void PushPlugin::SetAuth(bool enable) { record(push().calls, "SetAuth", {text(enable)}); }
std::string PushPlugin::GetRegistrationId() {
    // The query is recorded too. The id stays empty until setRegistrationId supplies one, which
    // itself leaves no record.
    record(push().calls, "GetRegistrationId");
    return push().registrationId;
}
void PushPlugin::SetAlias(int sequence, std::string_view alias) {
    record(push().calls, "SetAlias", {std::to_string(sequence), std::string(alias)});
}
void PushPlugin::SetTags(int sequence, const std::vector<std::string>& tags) {
    record(push().calls, "SetTags", {std::to_string(sequence), joined(tags)});
}
void PushPlugin::AddTags(int sequence, const std::vector<std::string>& tags) {
    record(push().calls, "AddTags", {std::to_string(sequence), joined(tags)});
}
void PushPlugin::AddLocalNotification(int builderId, std::string_view content, std::string_view title,
                                      int notificationId, int broadcastTime, std::string_view extras) {
    record(push().calls, "AddLocalNotification",
           {std::to_string(builderId), std::string(content), std::string(title), std::to_string(notificationId),
            std::to_string(broadcastTime), std::string(extras)});
}
void PushPlugin::ClearAllNotifications() { record(push().calls, "ClearAllNotifications"); }
void PushPlugin::SetBadgeNumber(int badge) { record(push().calls, "SetBadgeNumber", {std::to_string(badge)}); }

// Returns a copy, so a list fetched earlier neither grows with later calls nor empties on Reset.
std::vector<PluginCall> PushPlugin::calls() { return push().calls; }
std::string PushPlugin::callbackObject() { return push().callbackObject; }
void PushPlugin::setRegistrationId(std::string id) { push().registrationId = std::move(id); }

bool PushPlugin::SendCallback(std::string_view method, std::string argument) {
    // The object is looked up at each callback, so it may be created after Init. With no name set
    // the lookup is skipped and the result is false.
    const auto object = push().callbackObject.empty() ? nullptr : GameObject::Find(push().callbackObject);
    if (!object) return false;
    // True means only that the target object was found, not that anything on it handled the
    // message.
    object->SendMessage(method, std::move(argument));
    return true;
}

// Drops the calls, the callback name and the registration id together, so SendCallback returns
// false until the next Init.
void PushPlugin::Reset() { push() = PushState{}; }

void CrashReportPlugin::InitWithAppId(std::string_view appId) { record(crashCalls(), "InitWithAppId", {std::string(appId)}); }
void CrashReportPlugin::EnableExceptionHandler() { record(crashCalls(), "EnableExceptionHandler"); }
void CrashReportPlugin::SetUserId(std::string_view userId) { record(crashCalls(), "SetUserId", {std::string(userId)}); }
std::vector<PluginCall> CrashReportPlugin::calls() { return crashCalls(); }
void CrashReportPlugin::Reset() { crashCalls().clear(); }

} // namespace Engine
