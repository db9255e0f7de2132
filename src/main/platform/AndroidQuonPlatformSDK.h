#pragma once
// AndroidQuonPlatformSDK: the platform SDK of the Android publisher channel.
// Each operation calls a method of the publisher SDK's Java bridge object
// by name; an operation with a reply registers a one-shot handler under the
// reply's name with the callback object after its Java call, which is safe
// because replies reach the main thread only through MainThreadCallback,
// drained after the current main-thread work. Init must run first (the
// start-up sequence calls it); an operation with a reply before it throws
// std::logic_error before anything reaches the Java side.

#include <memory>
#include <string>

#include "engine/Java.h"
#include "main/platform/AndroidQuonPlatformCallback.h"
#include "main/platform/PlatformSDK.h"

namespace Tech::Vesk::Platform {

class AndroidQuonPlatformSDK final : public PlatformSDK {
public:
    /// The fully qualified name of the bridge's Java class ("<package>.QuonSDKEnginePlugins").
    static const std::string& JavaClassName();
    /// The store application's link of this application ("market://details?id=<application id>").
    static const std::string& StoreAppLink();

    void Init() override;
    void SetPushLogUrl(const std::string& url) override;
    void SDKInit(int32_t langEnum, BoolCallback onInit) override;
    void SDKLogin(TextCallback onLogin) override;
    void SDKLogout(BoolCallback onLogout) override;
    void SDKSwitchAcount(TextCallback onSwitch) override;
    void SDKShowUserCenter() override;
    void SDKSetLanguage(int32_t langEnum) override;
    void BindEmail() override;
    void BindFacebook(BoolCallback onResult) override;
    void CheckBindFacebook(BoolCallback onResult) override;
    void AdjustCustomEvent(const std::string& token) override;
    void ShowFAQs(const std::string& jsonParam) override;
    void ShowConversation(const std::string& jsonParam) override;
    void GotoRatePage() override;

    /// True after an init reply of "success", false after any other.
    bool IsSDKInited() const noexcept { return isSDKInited_; }
    /// The callback object (null before Init).
    const std::shared_ptr<AndroidQuonPlatformCallback>& callback() const noexcept { return callback_; }

protected:
    /// The Java bridge object, fetched from the class's static "getInstance" on first use and kept.
    const std::shared_ptr<Engine::JavaObject>& ActivityInstance();

private:
    void requireInit(const char* operation) const;
    void registerReply(const std::string& name, AndroidQuonPlatformCallback::Handler handler);

    std::shared_ptr<Engine::JavaObject> activityInstance_;
    std::shared_ptr<AndroidQuonPlatformCallback> callback_;
    bool isSDKInited_ = false;
};

} // namespace Tech::Vesk::Platform
