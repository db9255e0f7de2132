/*
 * Receives the native SDK's replies as engine messages and passes them to one-shot callbacks on
 * the main thread. The static registration ties message names to the response operations, which go
 * through Callback to the queue and from there to deliver. The callback map has no lock, so only
 * main-thread code may touch it.
 */
#include "main/platform/IOSQuonPlatformCallback.h"

#include "client/core/ComponentTypes.h"
#include "client/core/MainThreadCallback.h"
#include "main/log/LogExtension.h"

namespace Tech::Vesk::Platform {

namespace {

// The native SDK reaches the receiver by these message names.
[[maybe_unused]] const auto registration =
    Client::RegisterComponentType<IOSQuonPlatformCallback, Engine::Component>("IOSQuonPlatformCallback")
        .Message("InitResponse", &IOSQuonPlatformCallback::InitResponse)
        .Message("LoginResponse", &IOSQuonPlatformCallback::LoginResponse)
        .Message("LogoutResponse", &IOSQuonPlatformCallback::LogoutResponse)
        .Message("BindFacebookResponse", &IOSQuonPlatformCallback::BindFacebookResponse)
        .Message("FacebookShareResponse", &IOSQuonPlatformCallback::FacebookShareResponse);

} // namespace

void IOSQuonPlatformCallback::SetCallback(const std::string& name, ResultCallback callback) {
    dictCallback_.insert_or_assign(name, std::move(callback));
}

// Only a weak pointer is queued, so a reply that outlives the component is dropped unlogged.
void IOSQuonPlatformCallback::Callback(std::string name, std::string result) {
    auto self = std::static_pointer_cast<IOSQuonPlatformCallback>(shared_from_this());
    Client::MainThreadCallback::Add([weak = std::weak_ptr(self), name = std::move(name), result = std::move(result)] {
        if (auto receiver = weak.lock()) receiver->deliver(name, result);
    });
}

// Unlike the Android receiver there is no separate reply type: the single text is compared with
// "failed", and anything else is logged as info.
void IOSQuonPlatformCallback::deliver(const std::string& name, const std::string& result) {
    const std::string text = name + " " + result;
    if (result == "failed") Logger::LogExtension::LogError(*this, text);
    else Logger::LogExtension::Log(*this, text);
    const auto it = dictCallback_.find(name);
    if (it == dictCallback_.end()) return;
    // Taken out of the map before the call, so a callback that registers a successor under the
    // same name does not have it erased.
    ResultCallback callback = std::move(it->second);
    dictCallback_.erase(it);
    if (callback) callback(result);
}

} // namespace Tech::Vesk::Platform
