#pragma once
// AndroidQuonPlatformCallback: the Java proxy through which the Android
// publisher SDK replies. The Java side calls its reply methods on its own
// threads; each reply is posted to the main thread (MainThreadCallback),
// logged there, and handed to the one-shot handler registered under its
// name, if any. Handlers are registered and run on the main thread only.

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/Java.h"
#include "lite/core/Delegate.h"
#include "main/log/LogMarkers.h"

namespace Tech::Vesk::Platform {

class AndroidQuonPlatformCallback final : public Engine::JavaProxy,
                                          public Logger::ILog,
                                          public std::enable_shared_from_this<AndroidQuonPlatformCallback> {
public:
    /// Receives (reply type, message); reply types are "success", "failed" and "cancel".
    using Handler = Delegate<void(const std::string&, const std::string&)>;

    /// The fully qualified name of the Java interface it implements ("<package>.IEngineQuonCallback").
    static const std::string& JavaInterfaceName();
    /// The reply methods of the Java interface.
    static constexpr std::string_view ReplyMethods[] = {"InitResponse",         "LoginResponse",
                                                        "LogoutResponse",       "BindEmailResponse",
                                                        "BindFacebookResponse", "CheckBindFacebookResponse"};

    AndroidQuonPlatformCallback();

    /// Registers `handler` for the next reply named `name`, replacing any
    /// handler of that name. Main thread.
    void SetCallback(const std::string& name, Handler handler);
    /// Posts the reply to the main thread; any thread.
    void Callback(std::string name, std::string responseType, std::string msg);
    /// The Java side's call of a reply method (two strings), on its thread.
    Engine::JavaValue Invoke(std::string_view method, std::span<const Engine::JavaValue> args) override;

    /// Names with a handler waiting (main thread).
    bool HasCallback(std::string_view name) const { return dictCallback_.find(name) != dictCallback_.end(); }

private:
    void deliver(const std::string& name, const std::string& responseType, const std::string& msg);

    std::map<std::string, Handler, std::less<>> dictCallback_;
};

} // namespace Tech::Vesk::Platform
