#pragma once
// IOSQuonPlatformCallback: the receiver of the iOS publisher SDK's replies.
// The native SDK answers by sending an engine message with one text to the
// scene object that carries this component (the message names are the
// response operations below, registered with the engine). Each reply is
// posted to the main thread (MainThreadCallback), logged there, and handed
// to the one-shot callback registered under its delivery name, if any.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "lite/core/Delegate.h"
#include "main/log/LogMarkers.h"

namespace Tech::Vesk::Platform {

class IOSQuonPlatformCallback final : public Engine::Component, public Logger::ILog {
public:
    using ResultCallback = Delegate<void(const std::string&)>;

    /// Registers `callback` for the next reply delivered as `name`, replacing
    /// any callback of that name. Main thread.
    void SetCallback(const std::string& name, ResultCallback callback);
    /// Posts the delivery of (`name`, `result`) to the main thread; any thread.
    void Callback(std::string name, std::string result);

    // The response operations the native SDK calls by name, each with its result text.
    void InitResponse(const std::string& result) { Callback("LoginResponse", result); }
    void LoginResponse(const std::string& result) { Callback("LoginResponse", result); }
    void LogoutResponse(const std::string& result) { Callback("LogoutResponse", result); }
    void BindFacebookResponse(const std::string& result) { Callback("BindFacebookResponse", result); }
    void FacebookShareResponse(const std::string& result) { Callback("FacebookShareResponse", result); }

private:
    void deliver(const std::string& name, const std::string& result);

    std::map<std::string, ResultCallback, std::less<>> dictCallback_;
};

} // namespace Tech::Vesk::Platform
