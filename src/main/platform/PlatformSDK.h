#pragma once
// PlatformSDK: the game's way to the publisher's platform SDK (login and
// logout, account switching, the user centre, the SDK's language, account
// binding, attribution events, the help centre, the store's rating page).
// Every operation does nothing by default and never calls its callback;
// each platform's subclass overrides what its SDK serves. A null callback
// is never called. Main thread only; callbacks come on the main thread.
//
// Carries the full log marker: lines are tagged with the concrete class.

#include <cstdint>
#include <memory>
#include <string>

#include "lite/core/Delegate.h"
#include "main/log/LogMarkers.h"

namespace Tech::Vesk::Platform {

class PlatformSDK : public Logger::ILog, public std::enable_shared_from_this<PlatformSDK> {
public:
    /// true for success.
    using BoolCallback = Delegate<void(bool)>;
    /// The SDK's message on success, "" otherwise.
    using TextCallback = Delegate<void(const std::string&)>;

    virtual ~PlatformSDK() = default;

    virtual void Init() {}
    virtual void SetPushLogUrl(const std::string& /*url*/) {}
    /// `langEnum`: a language code agreed between the game and the SDK.
    virtual void SDKInit(int32_t /*langEnum*/, BoolCallback /*onInit*/) {}
    virtual void SDKLogin(TextCallback /*onLogin*/) {}
    virtual void SDKLogout(BoolCallback /*onLogout*/) {}
    virtual void SDKSwitchAcount(TextCallback /*onSwitch*/) {}
    virtual void SDKShowUserCenter() {}
    virtual void SDKSetLanguage(int32_t /*langEnum*/) {}
    virtual void BindEmail() {}
    virtual void BindFacebook(BoolCallback /*onResult*/) {}
    virtual void CheckBindFacebook(BoolCallback /*onResult*/) {}
    virtual void AdjustSDKInit() {}
    /// `token`: the Adjust event token.
    virtual void AdjustCustomEvent(const std::string& /*token*/) {}
    virtual void ShowFAQs(const std::string& /*jsonParam*/) {}
    virtual void ShowConversation(const std::string& /*jsonParam*/) {}
    virtual void GotoRatePage() {}

protected:
    PlatformSDK() = default;
};

} // namespace Tech::Vesk::Platform
