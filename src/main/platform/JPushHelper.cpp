/*
 * Queues local notifications and forwards alias, tag and registration requests to the engine's
 * push plugin. Init comes first: it creates the scene object and the component that Instance hands
 * out, then starts the plugin with that object's name, so that the callbacks registered by name
 * below reach their methods. Requests go straight from the component to PushPlugin, while local
 * notifications wait in pushDataQue_ until the overload without arguments drains it. The callbacks
 * change none of this state; they end in the log.
 */
#include "main/platform/JPushHelper.h"

#include "client/core/ComponentTypes.h"
#include "engine/GameObject.h"
#include "engine/PushPlugin.h"
#include "lite/core/FacadeContext.h"
#include "main/bootstrap/PlatformUtil.h"
#include "main/log/LogExtension.h"

namespace Tech::Vesk::Platform {

namespace {

using Bootstrap::PlatformUtil;
using Engine::PushPlugin;

struct JPushHelperState {
    static constexpr FacadeInfo Facade{"JPushHelper", FacadeLayer::Main, FacadeThreads::Main};
    std::shared_ptr<JPushHelper> Instance;
};

JPushHelperState& state() { return FacadeContext<JPushHelperState>::Get(); }

// The plugin delivers its callbacks by these names.
[[maybe_unused]] const auto registration =
    Client::RegisterComponentType<JPushHelper, Engine::Component>("JPushHelper")
        .Message("OnReceiveMessage", &JPushHelper::OnReceiveMessage)
        .Message("OnReceiveNotification", &JPushHelper::OnReceiveNotification)
        .Message("OnOpenNotification", &JPushHelper::OnOpenNotification)
        .Message("OnJPushTagOperateResult", &JPushHelper::OnJPushTagOperateResult)
        .Message("OnJPushAliasOperateResult", &JPushHelper::OnJPushAliasOperateResult)
        .Message("OnGetRegistrationId", &JPushHelper::OnGetRegistrationId)
        .Message("OnMobileNumberOperatorResult", &JPushHelper::OnMobileNumberOperatorResult);

} // namespace

// The instance is stored before the debug channel returns, so callers get a component there too
// and each method makes its own channel check. A second call stops at the first test and creates
// no second object.
void JPushHelper::Init() {
    auto& s = state();
    if (s.Instance) return;
    auto object = Engine::GameObject::Create(std::string(ObjectName));
    s.Instance = object->AddComponent<JPushHelper>();
    Engine::DontDestroyOnLoad(object);
    if (PlatformUtil::IsDebugPlatform()) return;
    PushPlugin::SetDebug(true);
    PushPlugin::SetAuth(true);
    // The plugin gets the object's name, so the object and its component have to exist by now.
    PushPlugin::Init(ObjectName);
}

std::shared_ptr<JPushHelper> JPushHelper::Instance() { return state().Instance; }

std::string JPushHelper::GetRegistrationId() {
    if (PlatformUtil::IsDebugPlatform()) return "";
    return PushPlugin::GetRegistrationId();
}

void JPushHelper::SetAlias(const std::string& alias) {
    if (PlatformUtil::IsDebugPlatform()) return;
    // Alias and tag requests draw from one counter, which moves only when a request is really
    // sent: SetAlias followed by SetTags on a new component sends 0 and then 1.
    PushPlugin::SetAlias(callbackId_++, alias);
}

void JPushHelper::SetTags(const std::vector<std::string>& tags) {
    if (PlatformUtil::IsDebugPlatform()) return;
    PushPlugin::SetTags(callbackId_++, tags);
}

void JPushHelper::AddTags(const std::vector<std::string>& tags) {
    if (PlatformUtil::IsDebugPlatform()) return;
    PushPlugin::AddTags(callbackId_++, tags);
}

void JPushHelper::AddLocalNotification(LocalNotificationID id, int32_t time, std::string title, std::string content) {
    pushDataQue_.push_back(PushData{id, time, std::move(title), std::move(content)});
}

void JPushHelper::AddLocalNotification() {
    if (PlatformUtil::IsDebugPlatform()) return;
    while (!pushDataQue_.empty()) {
        // The entry is moved out before pop_front destroys it, and it has left the queue before
        // the plugin call, so it is handed over at most once even if that call throws.
        const PushData data = std::move(pushDataQue_.front());
        pushDataQue_.pop_front();
        // The plugin takes the content before the title, the reverse of PushData's order; both are
        // strings, so the compiler would not notice a swap.
        PushPlugin::AddLocalNotification(0, data.content, data.title, static_cast<int>(data.PushId), data.RemainTime, "");
    }
}

// Leaves pushDataQue_ alone: notifications still queued here go out with the next
// AddLocalNotification().
void JPushHelper::ClearAllLocalNotification() {
    if (PlatformUtil::IsDebugPlatform()) return;
    PushPlugin::ClearAllNotifications();
    PushPlugin::SetBadgeNumber(0);
}

void JPushHelper::OnReceiveMessage(const std::string& jsonStr) { Logger::LogExtension::Log(*this, "OnReceiveMessage: " + jsonStr); }
void JPushHelper::OnReceiveNotification(const std::string& jsonStr) {
    Logger::LogExtension::Log(*this, "OnReceiveNotification: " + jsonStr);
}
void JPushHelper::OnOpenNotification(const std::string& jsonStr) { Logger::LogExtension::Log(*this, "OnOpenNotification: " + jsonStr); }
void JPushHelper::OnJPushTagOperateResult(const std::string& result) {
    Logger::LogExtension::Log(*this, "OnJPushTagOperateResult: " + result);
}
void JPushHelper::OnJPushAliasOperateResult(const std::string& result) {
    Logger::LogExtension::Log(*this, "OnJPushAliasOperateResult: " + result);
}
void JPushHelper::OnGetRegistrationId(const std::string& result) { Logger::LogExtension::Log(*this, "OnGetRegistrationId: " + result); }
void JPushHelper::OnMobileNumberOperatorResult(const std::string& result) {
    Logger::LogExtension::Log(*this, "OnMobileNumberOperatorResult: " + result);
}

} // namespace Tech::Vesk::Platform
