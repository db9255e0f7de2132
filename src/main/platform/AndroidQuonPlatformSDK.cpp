/*
 * Drives the publisher SDK through its Java bridge object and turns its text replies into bool or
 * text callbacks. Init hands the bridge the callback object; after that, an operation with a reply
 * checks for Init, makes its Java call and registers a handler under the reply's name. There is
 * one slot per reply name, so a repeated operation replaces the handler still waiting and the
 * earlier caller is never answered. Operations without a reply only need the bridge object, which
 * is fetched on demand.
 */
#include "main/platform/AndroidQuonPlatformSDK.h"

#include <exception>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "main/log/LogExtension.h"

#if !defined(VESK_QUON_JAVA_PACKAGE) || !defined(VESK_APPLICATION_ID)
#error "VESK_QUON_JAVA_PACKAGE and VESK_APPLICATION_ID must be defined by the build (src/main/platform/sources.cmake)"
#endif

namespace Tech::Vesk::Platform {

using Logger::LogExtension::Log;

// The package macro must be a string literal, since it is joined to the class name at compile
// time.
const std::string& AndroidQuonPlatformSDK::JavaClassName() {
    static const std::string name = VESK_QUON_JAVA_PACKAGE ".QuonSDKEnginePlugins";
    return name;
}

// Defined beside JavaClassName because both names are built from the same package macro, whose
// presence this file checks.
const std::string& AndroidQuonPlatformCallback::JavaInterfaceName() {
    static const std::string name = VESK_QUON_JAVA_PACKAGE ".IEngineQuonCallback";
    return name;
}

const std::string& AndroidQuonPlatformSDK::StoreAppLink() {
    static const std::string link = "market://details?id=" VESK_APPLICATION_ID;
    return link;
}

// A null result throws and leaves the field empty, so the next operation asks Java again.
const std::shared_ptr<Engine::JavaObject>& AndroidQuonPlatformSDK::ActivityInstance() {
    if (!activityInstance_) {
        activityInstance_ = Engine::JavaClass(JavaClassName()).CallStatic<std::shared_ptr<Engine::JavaObject>>("getInstance");
        if (!activityInstance_) throw Engine::JavaException(JavaClassName() + ".getInstance returned null");
    }
    return activityInstance_;
}

// callback_ is set only at the end of a successful Init, which makes it the test for "Init has
// run".
void AndroidQuonPlatformSDK::requireInit(const char* operation) const {
    if (!callback_)
        throw std::logic_error(std::string("AndroidQuonPlatformSDK.") + operation +
                               " waits for a reply, which only comes once Init has run: call Init first");
}

// Dereferences callback_ unchecked, so call requireInit first.
void AndroidQuonPlatformSDK::registerReply(const std::string& name, AndroidQuonPlatformCallback::Handler handler) {
    callback_->SetCallback(name, std::move(handler));
}

// A repeated call is logged but does nothing more, so handlers already waiting in the first
// callback object are kept.
void AndroidQuonPlatformSDK::Init() {
    Log(*this, "Init");
    if (callback_) return;
    auto callback = std::make_shared<AndroidQuonPlatformCallback>();
    ActivityInstance()->Call("SetCallBack", callback);
    // Kept only once the bridge has it, so a failed Init can be tried again.
    callback_ = std::move(callback);
}

void AndroidQuonPlatformSDK::SetPushLogUrl(const std::string& url) {
    Log(*this, "SetPushLogUrl");
    ActivityInstance()->Call("SetPushLogUrl", url);
}

// Once the SDK is initialised, onInit(true) runs before this returns and `langEnum` is not sent to
// Java. After a failed or cancelled reply the flag is false, so a new call goes to Java again.
void AndroidQuonPlatformSDK::SDKInit(int32_t langEnum, BoolCallback onInit) {
    Log(*this, "SDKInit");
    requireInit("SDKInit");
    if (isSDKInited_) {
        if (onInit) onInit(true);
        return;
    }
    ActivityInstance()->Call("Init", langEnum);
    // The handler holds the SDK weakly, so a waiting reply does not keep it alive; onInit and the
    // saved message do not depend on it.
    auto weak = std::weak_ptr(std::static_pointer_cast<AndroidQuonPlatformSDK>(shared_from_this()));
    registerReply("InitResponse", [weak, onInit](const std::string& type, const std::string& msg) {
        const bool success = type == "success";
        std::exception_ptr failure;
        if (onInit) {
            // onInit runs before the flag is updated, so IsSDKInited() still shows the old value
            // inside it. Its exception is held back until the state and message are stored, then
            // rethrown.
            try {
                onInit(success);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // The SDK's state follows its reply even when the caller's callback fails.
        if (auto self = weak.lock()) self->isSDKInited_ = success;
        // The message is stored for every reply type, failures included.
        Engine::PlayerPrefs::SetString("SDKInitMsg", msg);
        if (failure) std::rethrow_exception(failure);
    });
}

// onLogin gets the reply's message on success and an empty string on failure or cancel, so an
// empty text means no login.
void AndroidQuonPlatformSDK::SDKLogin(TextCallback onLogin) {
    Log(*this, "SDKLogin");
    requireInit("SDKLogin");
    ActivityInstance()->Call("Login");
    registerReply("LoginResponse", [onLogin](const std::string& type, const std::string& msg) {
        if (onLogin) onLogin(type == "success" ? msg : std::string());
    });
}

// A cancelled logout is reported as false, the same as a failed one.
void AndroidQuonPlatformSDK::SDKLogout(BoolCallback onLogout) {
    Log(*this, "SDKLogout");
    requireInit("SDKLogout");
    ActivityInstance()->Call("Logout");
    registerReply("LogoutResponse", [onLogout](const std::string& type, const std::string&) {
        if (onLogout) onLogout(type == "success");
    });
}

// A login still waiting when this registers its handler never gets its onLogin call.
void AndroidQuonPlatformSDK::SDKSwitchAcount(TextCallback onSwitch) {
    Log(*this, "SDKSwitchAccount");
    requireInit("SDKSwitchAcount");
    ActivityInstance()->Call("SwitchAccount");
    // The switch ends with the SDK's login reply, and takes the place of a pending login.
    registerReply("LoginResponse", [onSwitch](const std::string& type, const std::string& msg) {
        if (onSwitch) onSwitch(type == "success" ? msg : std::string());
    });
}

void AndroidQuonPlatformSDK::SDKShowUserCenter() {
    Log(*this, "SDKShowUserCenter");
    ActivityInstance()->Call("ShowUserCenter");
}

void AndroidQuonPlatformSDK::SDKSetLanguage(int32_t langEnum) {
    Log(*this, "SDKSetLanguage");
    ActivityInstance()->Call("SetLanguage", langEnum);
}

// Registers no handler, so it needs no requireInit; a "BindEmailResponse" that arrives is only
// logged.
void AndroidQuonPlatformSDK::BindEmail() {
    Log(*this, "BindEmail");
    ActivityInstance()->Call("BindEmail");
}

void AndroidQuonPlatformSDK::BindFacebook(BoolCallback onResult) {
    Log(*this, "BindFacebook");
    requireInit("BindFacebook");
    ActivityInstance()->Call("BindFacebook");
    registerReply("BindFacebookResponse", [onResult](const std::string& type, const std::string&) {
        if (onResult) onResult(type == "success");
    });
}

// "success" only says that the check itself worked; the message holds the answer. ("success", "1")
// gives true, while ("success", "0") and ("failed", "1") both give false.
void AndroidQuonPlatformSDK::CheckBindFacebook(BoolCallback onResult) {
    Log(*this, "CheckBindFacebook");
    requireInit("CheckBindFacebook");
    ActivityInstance()->Call("CheckBindFacebook");
    registerReply("CheckBindFacebookResponse", [onResult](const std::string& type, const std::string& msg) {
        if (onResult) onResult(type == "success" && msg == "1");
    });
}

void AndroidQuonPlatformSDK::AdjustCustomEvent(const std::string& token) {
    Log(*this, "AdjustCustomEvent: " + token);
    ActivityInstance()->Call("AdjustCustomEvent", token);
}

void AndroidQuonPlatformSDK::ShowFAQs(const std::string& jsonParam) {
    Log(*this, "ShowFAQs: " + jsonParam);
    ActivityInstance()->Call("ShowFAQs", jsonParam);
}

void AndroidQuonPlatformSDK::ShowConversation(const std::string& jsonParam) {
    Log(*this, "ShowConversation: " + jsonParam);
    ActivityInstance()->Call("ShowConversation", jsonParam);
}

// Goes through the operating system rather than the Java bridge, so it works before Init.
void AndroidQuonPlatformSDK::GotoRatePage() { Engine::Application::OpenURL(StoreAppLink()); }

} // namespace Tech::Vesk::Platform
