/*
 * Drives AndroidQuonPlatformSDK against a fake Java bridge that records calls and answers from a
 * thread of its own. A request registers a handler under a reply name and then calls Java; the
 * reply arrives through the callback proxy, is logged, and takes the handler, which runs on the
 * main thread when a frame is stepped. Init has to come before requests that wait for a reply,
 * because it hands the proxy to the bridge. The tests cover that path, its ordering and threading,
 * and what happens when a step fails or a reply has no handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "FakeQuonSdk.h"
#include "PlatformFixture.h"
#include "engine/PlayerPrefs.h"
#include "main/platform/AndroidQuonPlatformSDK.h"
#include "main/platform/PlatformManager.h"

namespace Tech::Vesk::Platform {
namespace {

using Reply = Testing::FakeQuonBridge::Reply;

class AndroidQuonPlatformSDKTest : public Testing::PlatformFixture {
protected:
    // The channel is loaded before the first read of PlatformSDK(), because that read fixes which
    // implementation is used for later reads. The cast gives null if another SDK was chosen, and
    // the assertion then stops the test.
    void SetUp() override {
        PlatformFixture::SetUp();
        LoadChannel("android_quon_store");
        sdk = std::dynamic_pointer_cast<AndroidQuonPlatformSDK>(PlatformManager::PlatformSDK());
        ASSERT_NE(sdk, nullptr);
    }

    // Clears the log last, so a later linesWith sees what the test itself caused and not the lines
    // of Init.
    void Initialised() {
        sdk->Init();
        StepFrames(1);
        engineLog().Clear();
    }
    // SendReply joins its thread before returning, so the proxy has already taken the reply when
    // this returns. What remains is the handler's run in the next frame, hence the StepFrames(1)
    // after most replies.
    void Reply(const std::string& name, const std::string& type, const std::string& msg) {
        fake->bridge->SendReply({name, type, msg});
    }
    std::vector<std::string> javaCalls() { return fake->bridge->calls(); }

    // Installed by the member initialiser, which runs before SetUp, so the Java class is
    // registered by the time the SDK is chosen or used.
    std::shared_ptr<Testing::FakeQuonClass> fake = Testing::FakeQuonClass::Install();
    std::shared_ptr<AndroidQuonPlatformSDK> sdk;
};

const std::string kTag = "<color=cyan>[AndroidQuonPlatformSDK]</color> ";
const std::string kCallbackTag = "<color=cyan>[AndroidQuonPlatformCallback]</color> ";

// A repeated Init logs its line again but neither fetches the bridge instance nor sets the
// callback a second time: two log lines, one instance call, one SetCallBack.
TEST_F(AndroidQuonPlatformSDKTest, InitHandsTheCallbackProxyToTheBridgeOnce) {
    sdk->Init();
    sdk->Init();
    EXPECT_EQ(javaCalls(), std::vector<std::string>{"SetCallBack(Proxy)"});
    ASSERT_NE(fake->bridge->callback(), nullptr);
    EXPECT_EQ(fake->bridge->callback(), sdk->callback());
    EXPECT_EQ(fake->bridge->callback()->interfaceName(), "com.quon.sdk.IEngineQuonCallback");
    EXPECT_EQ(fake->instanceCalls, 1);
    EXPECT_EQ(linesWith("[AndroidQuonPlatformSDK]"), (std::vector<std::string>{"I " + kTag + "Init", "I " + kTag + "Init"}));
}

// These operations work without a preceding Init, since they expect no reply and need no callback
// proxy.
TEST_F(AndroidQuonPlatformSDKTest, OperationsWithoutReplyCallTheirJavaMethod) {
    struct Case {
        std::function<void()> call;
        std::string log, java;
    };
    const std::vector<Case> cases{
        {[&] { sdk->SetPushLogUrl("https://log.example/push"); }, "SetPushLogUrl", "SetPushLogUrl(https://log.example/push)"},
        {[&] { sdk->SDKShowUserCenter(); }, "SDKShowUserCenter", "ShowUserCenter()"},
        {[&] { sdk->SDKSetLanguage(3); }, "SDKSetLanguage", "SetLanguage(3)"},
        {[&] { sdk->BindEmail(); }, "BindEmail", "BindEmail()"},
        {[&] { sdk->AdjustCustomEvent("tok1"); }, "AdjustCustomEvent: tok1", "AdjustCustomEvent(tok1)"},
        {[&] { sdk->ShowFAQs(R"({"a":1})"); }, R"(ShowFAQs: {"a":1})", R"(ShowFAQs({"a":1}))"},
        {[&] { sdk->ShowConversation("{}"); }, "ShowConversation: {}", "ShowConversation({})"},
    };
    for (const Case& c : cases) {
        // Emptied for each case because linesWith searches the whole log and would otherwise
        // return the lines of earlier cases too.
        engineLog().Clear();
        const auto before = javaCalls().size();
        c.call();
        EXPECT_EQ(linesWith("[AndroidQuonPlatformSDK]"), std::vector<std::string>{"I " + kTag + c.log});
        ASSERT_EQ(javaCalls().size(), before + 1) << c.java;
        EXPECT_EQ(javaCalls().back(), c.java);
    }
    // The seven table cases made seven Java calls, and the total is still seven afterwards, so
    // AdjustSDKInit sends nothing to Java.
    sdk->AdjustSDKInit();
    EXPECT_EQ(javaCalls().size(), cases.size());
}

TEST_F(AndroidQuonPlatformSDKTest, LoginReplyReachesTheCallerOnTheMainThreadInTheNextFrame) {
    Initialised();
    std::vector<std::string> logins;
    std::thread::id calledOn;
    sdk->SDKLogin([&](const std::string& msg) {
        logins.push_back(msg);
        calledOn = std::this_thread::get_id();
    });
    EXPECT_EQ(javaCalls().back(), "Login()");
    Reply("LoginResponse", "success", "uid=7");
    // The reply has been received by now, yet the handler must wait for the frame; running it at
    // once would put game code on the SDK's thread.
    EXPECT_TRUE(logins.empty()) << "delivered on the SDK's thread";
    StepFrames(1);
    EXPECT_EQ(logins, std::vector<std::string>{"uid=7"});
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_EQ(linesWith("LoginResponse"), std::vector<std::string>{"I " + kCallbackTag + "LoginResponse success: uid=7"});
}

TEST_F(AndroidQuonPlatformSDKTest, CancelledOrFailedLoginGivesTheEmptyTextAndIsLoggedByItsKind) {
    Initialised();
    std::vector<std::string> logins;
    // The login is requested anew for each type because a reply uses up the handler. Whatever the
    // type, a reply other than "success" hands over an empty string, and "why" shows up in the log
    // alone. The type sets the severity: cancel is a warning, failed an error, and an unfamiliar
    // type plain information.
    for (const char* type : {"cancel", "failed", "other"}) {
        sdk->SDKLogin([&](const std::string& msg) { logins.push_back(msg); });
        Reply("LoginResponse", type, "why");
        StepFrames(1);
    }
    EXPECT_EQ(logins, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(linesWith("LoginResponse"), (std::vector<std::string>{"W " + kCallbackTag + "LoginResponse cancel: why",
                                                                     "E " + kCallbackTag + "LoginResponse failed: why",
                                                                     "I " + kCallbackTag + "LoginResponse other: why"}));
}

// Login and switch wait under the same reply name, LoginResponse, so the later registration
// replaces the earlier one. Both Java calls still go out, but the single reply "uid=8" reaches the
// switch handler and the login handler is never called.
TEST_F(AndroidQuonPlatformSDKTest, SwitchBeforeTheLoginReplyTakesTheLoginsPlace) {
    Initialised();
    std::vector<std::string> heard;
    sdk->SDKLogin([&](const std::string& msg) { heard.push_back("login " + msg); });
    sdk->SDKSwitchAcount([&](const std::string& msg) { heard.push_back("switch " + msg); });
    EXPECT_EQ(javaCalls(), (std::vector<std::string>{"SetCallBack(Proxy)", "Login()", "SwitchAccount()"}));
    Reply("LoginResponse", "success", "uid=8");
    StepFrames(1);
    EXPECT_EQ(heard, std::vector<std::string>{"switch uid=8"});
    EXPECT_EQ(linesWith("SDKSwitchAccount"), std::vector<std::string>{"I " + kTag + "SDKSwitchAccount"});
}

TEST_F(AndroidQuonPlatformSDKTest, SecondReplyOfANameIsOnlyLogged) {
    Initialised();
    int logouts = 0;
    // Adds 1 for a success and 100 for a failure, so a total of 1 proves exactly one call and that
    // it was a success. Both replies arrive before the frame, which shows the handler is removed
    // when the reply comes in and not when it runs.
    sdk->SDKLogout([&](bool ok) { logouts += ok ? 1 : 100; });
    Reply("LogoutResponse", "success", "");
    Reply("LogoutResponse", "success", "");
    StepFrames(1);
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(linesWith("LogoutResponse").size(), 2u);
}

TEST_F(AndroidQuonPlatformSDKTest, FacebookCheckIsTrueOnlyForSuccessWithTheMessageOne) {
    Initialised();
    struct Case {
        const char* type;
        const char* msg;
        bool expected;
    };
    for (const Case& c : {Case{"success", "1", true}, Case{"success", "0", false}, Case{"success", "", false},
                          Case{"failed", "1", false}}) {
        // Starts unset, and an unset optional equals neither true nor false, so a reply that never
        // reached the handler would fail the comparison.
        std::optional<bool> result;
        sdk->CheckBindFacebook([&](bool bound) { result = bound; });
        Reply("CheckBindFacebookResponse", c.type, c.msg);
        StepFrames(1);
        EXPECT_EQ(result, c.expected) << c.type << " " << c.msg;
    }
    // Binding looks at the type alone: "success" with an empty message gives true here, while the
    // same reply to the check above gives false.
    std::optional<bool> bound;
    sdk->BindFacebook([&](bool ok) { bound = ok; });
    Reply("BindFacebookResponse", "success", "");
    StepFrames(1);
    EXPECT_EQ(bound, true);
}

TEST_F(AndroidQuonPlatformSDKTest, SuccessfulInitReplyIsRememberedAndLaterInitsAnswerAtOnce) {
    Initialised();
    std::vector<bool> inits;
    sdk->SDKInit(2, [&](bool ok) { inits.push_back(ok); });
    EXPECT_EQ(javaCalls().back(), "Init(2)");
    Reply("InitResponse", "success", "init-message");
    StepFrames(1);
    EXPECT_EQ(inits, std::vector<bool>{true});
    EXPECT_TRUE(sdk->IsSDKInited());
    EXPECT_EQ(Engine::PlayerPrefs::GetString("SDKInitMsg"), "init-message");

    const auto callsBefore = javaCalls().size();
    // No frame is stepped before the next expectation, so the second answer must come from inside
    // SDKInit itself, using the remembered state and making no further Java call.
    sdk->SDKInit(2, [&](bool ok) { inits.push_back(ok); });
    EXPECT_EQ(inits, (std::vector<bool>{true, true})) << "answered before returning";
    EXPECT_EQ(javaCalls().size(), callsBefore);
}

// The state and the stored message belong to the SDK's own handling of the reply, so an empty
// caller callback must be tolerated and must not prevent either from being updated.
TEST_F(AndroidQuonPlatformSDKTest, InitReplyWithoutCallerCallbackStillSetsTheState) {
    Initialised();
    sdk->SDKInit(1, {});
    Reply("InitResponse", "failed", "no network");
    StepFrames(1);
    EXPECT_FALSE(sdk->IsSDKInited());
    EXPECT_EQ(Engine::PlayerPrefs::GetString("SDKInitMsg"), "no network");
    EXPECT_EQ(linesWith("InitResponse"), std::vector<std::string>{"E " + kCallbackTag + "InitResponse failed: no network"});
}

// A throwing caller callback must not undo or skip the state change. The exception surfaces in the
// main thread pump, which logs it, so StepFrames returns normally.
TEST_F(AndroidQuonPlatformSDKTest, FailingCallerCallbackIsLoggedByThePumpAndTheStateStillFollowsTheReply) {
    Initialised();
    sdk->SDKInit(1, [](bool) { throw std::runtime_error("game code failed"); });
    Reply("InitResponse", "success", "m");
    StepFrames(1);
    EXPECT_TRUE(sdk->IsSDKInited());
    EXPECT_TRUE(engineLog().Contains("Main thread callback error : ")) << "the pump reports it";
}

TEST_F(AndroidQuonPlatformSDKTest, ReplySentWhileTheJavaCallRunsFindsItsHandler) {
    Initialised();
    fake->bridge->ReplyDuring("Login", {"LoginResponse", "success", "fast"});
    std::string login = "<none>";
    sdk->SDKLogin([&](const std::string& msg) { login = msg; });
    StepFrames(1);
    EXPECT_EQ(login, "fast");
}

TEST_F(AndroidQuonPlatformSDKTest, ReplyWithoutHandlerIsOnlyLogged) {
    Initialised();
    Reply("BindEmailResponse", "success", "mail");
    StepFrames(1);
    EXPECT_EQ(linesWith("BindEmailResponse"), std::vector<std::string>{"I " + kCallbackTag + "BindEmailResponse success: mail"});
}

TEST_F(AndroidQuonPlatformSDKTest, UnknownReplyMethodFailsOnTheJavaSide) {
    Initialised();
    // The first call has the right number of arguments but an unknown name; the second has a known
    // name but one argument where type and message are needed. Both must be refused.
    EXPECT_THROW(fake->bridge->callback()->Invoke("Teleport", std::vector<Engine::JavaValue>{std::string("a"), std::string("b")}),
                 Engine::JavaException);
    EXPECT_THROW(fake->bridge->callback()->Invoke("LoginResponse", std::vector<Engine::JavaValue>{std::string("a")}),
                 Engine::JavaException);
}

// Without Init there is no proxy for the answer to come back through, so the request throws before
// it reaches Java.
TEST_F(AndroidQuonPlatformSDKTest, OperationWaitingForAReplyBeforeInitSendsNothing) {
    EXPECT_THROW(sdk->SDKLogin([](const std::string&) {}), std::logic_error);
    EXPECT_TRUE(javaCalls().empty());
}

TEST_F(AndroidQuonPlatformSDKTest, MissingBridgeClassReachesTheCallerAndInitCanBeTriedAgain) {
    // Removes the class the fixture installed, so Init fails on the lookup. The callback must stay
    // null after that, or the second Init would take the work as done and skip SetCallBack.
    Engine::JavaRegistry::Clear();
    EXPECT_THROW(sdk->Init(), Engine::JavaException);
    EXPECT_EQ(sdk->callback(), nullptr);
    // Replacing the fake also redirects javaCalls() to the new bridge, whose record starts empty.
    fake = Testing::FakeQuonClass::Install();
    sdk->Init();
    EXPECT_EQ(javaCalls(), std::vector<std::string>{"SetCallBack(Proxy)"});
}

TEST_F(AndroidQuonPlatformSDKTest, RatePageOpensTheStoreApplicationsPage) {
    // Needs neither Init nor the bridge. The fixture has URL opening set to log only, so the
    // address can be read from the engine log.
    sdk->GotoRatePage();
    EXPECT_TRUE(engineLog().Contains("Application.OpenURL market://details?id=tech.vesk.puzzle"));
    EXPECT_TRUE(javaCalls().empty());
}

} // namespace
} // namespace Tech::Vesk::Platform
