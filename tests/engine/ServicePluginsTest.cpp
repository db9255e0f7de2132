/*
 * Checks the push and crash report plugins through the calls they record, each kept as a method
 * name with its arguments turned into text. Push callbacks take another path: Init stores an
 * object name, and SendCallback delivers a message to the object of that name. The records are
 * static, so the tests that compare whole lists depend on the player shutdown in the fixture to
 * empty them between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "engine/ComponentRegistry.h"
#include "engine/CrashReportPlugin.h"
#include "engine/GameObject.h"
#include "engine/PushPlugin.h"

namespace EngineTests {
namespace {

using Engine::PluginCall;
using Engine::PushPlugin;

class PushReceiver : public Engine::Component {
public:
    // Static, so the test can read it without holding the component; it also outlives the player,
    // so the test clears it before use.
    static inline std::vector<std::string> received;
    void OnReceiveMessage(const std::string& json) { received.push_back(json); }
};

// Without this binding the component would have the method but no message could reach it by name.
[[maybe_unused]] const bool registered = [] {
    Engine::ComponentRegistry::Register<PushReceiver>("ServicePluginsTestReceiver");
    Engine::ComponentRegistry::Describe<PushReceiver>().Message("OnReceiveMessage", &PushReceiver::OnReceiveMessage);
    return true;
}();

class ServicePluginsTest : public PlayerFixture {};

TEST_F(ServicePluginsTest, PushCallsAreRecordedInOrderWithTheirArguments) {
    // The comparison below covers the whole list, so a record left by an earlier test would make
    // it fail for the wrong reason; this stops the test first.
    ASSERT_TRUE(PushPlugin::calls().empty());
    PushPlugin::Init("Push");
    PushPlugin::SetDebug(true);
    PushPlugin::SetAlias(0, "player-7");
    PushPlugin::SetTags(1, {"vip", "cn"});
    PushPlugin::AddLocalNotification(0, "Come back", "Vesk", 1, 3600, "");
    PushPlugin::ClearAllNotifications();
    PushPlugin::SetBadgeNumber(0);
    // Shows the text form of each argument type: true becomes "true", 3600 becomes "3600" and the
    // two tags become one argument, "[vip, cn]". An empty string is still recorded as an argument,
    // while a call without arguments has an empty list.
    EXPECT_EQ(PushPlugin::calls(), (std::vector<PluginCall>{{"Init", {"Push"}},
                                                            {"SetDebug", {"true"}},
                                                            {"SetAlias", {"0", "player-7"}},
                                                            {"SetTags", {"1", "[vip, cn]"}},
                                                            {"AddLocalNotification", {"0", "Come back", "Vesk", "1", "3600", ""}},
                                                            {"ClearAllNotifications", {}},
                                                            {"SetBadgeNumber", {"0"}}}));
    EXPECT_EQ(PushPlugin::callbackObject(), "Push");
}

TEST_F(ServicePluginsTest, RegistrationIdIsWhatATestSet) {
    EXPECT_EQ(PushPlugin::GetRegistrationId(), "");
    PushPlugin::setRegistrationId("rid-1");
    EXPECT_EQ(PushPlugin::GetRegistrationId(), "rid-1");
}

TEST_F(ServicePluginsTest, CallbacksReachTheObjectNamedAtInitByName) {
    PushReceiver::received.clear();
    // Init has not run yet, so there is no object name to send to and the result is false.
    EXPECT_FALSE(PushPlugin::SendCallback("OnReceiveMessage", "{}"));
    Engine::GameObject::Create("Push")->AddComponent<PushReceiver>();
    // The name must match that of the object created above, since it is the only link between the
    // plugin and the receiver.
    PushPlugin::Init("Push");
    EXPECT_TRUE(PushPlugin::SendCallback("OnReceiveMessage", R"({"msg":"hi"})"));
    EXPECT_EQ(PushReceiver::received, (std::vector<std::string>{R"({"msg":"hi"})"}));
}

TEST_F(ServicePluginsTest, CrashReportCallsAreRecordedInOrder) {
    ASSERT_TRUE(Engine::CrashReportPlugin::calls().empty());
    Engine::CrashReportPlugin::InitWithAppId("app-1");
    Engine::CrashReportPlugin::EnableExceptionHandler();
    Engine::CrashReportPlugin::SetUserId("");
    // An empty user id is recorded as one empty argument, which keeps it distinct from
    // EnableExceptionHandler, a call with none.
    EXPECT_EQ(Engine::CrashReportPlugin::calls(),
              (std::vector<PluginCall>{{"InitWithAppId", {"app-1"}}, {"EnableExceptionHandler", {}}, {"SetUserId", {""}}}));
}

TEST_F(ServicePluginsTest, PlayerShutdownForgetsTheRecords) {
    PushPlugin::Init("Push");
    Engine::CrashReportPlugin::EnableExceptionHandler();
    // Restarts the player in the middle of the test. SetUp has to follow because the test
    // framework calls TearDown once more at the end.
    TearDown();
    SetUp();
    EXPECT_TRUE(PushPlugin::calls().empty());
    EXPECT_EQ(PushPlugin::callbackObject(), "");
    EXPECT_TRUE(Engine::CrashReportPlugin::calls().empty());
}

} // namespace
} // namespace EngineTests
