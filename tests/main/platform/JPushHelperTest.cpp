/*
 * Covers two helpers around native plugins: JPushHelper for push notifications and BuglyHelper for
 * crash reports. Fake plugins record the calls made to them, and the tests compare those records,
 * including order and argument text. JPushHelper must be initialised after the channel is loaded,
 * since the debug channel keeps it away from the plugin; local notifications are queued first and
 * sent by a separate call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "engine/CrashReportPlugin.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/PushPlugin.h"
#include "main/platform/JPushHelper.h"

namespace Tech::Vesk::Platform {
namespace {

using Engine::PluginCall;
using Engine::PushPlugin;

class JPushHelperTest : public Testing::PlatformFixture {
protected:
    // Loads the channel before Init, because Init already acts on it: a store channel starts the
    // plugin, the debug channel does not.
    std::shared_ptr<JPushHelper> started(const std::string& channel) {
        LoadChannel(channel);
        JPushHelper::Init();
        return JPushHelper::Instance();
    }
};

// On the debug channel the helper exists but stays passive. Alias and tag requests do not advance
// the sequence number, and neither the sending call without arguments nor the clearing call
// empties the queue, so its one entry remains.
TEST_F(JPushHelperTest, DebugChannelNeverReachesTheService) {
    const auto push = started("debug");
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->GetRegistrationId(), "");
    push->SetAlias("a");
    push->SetTags({"t"});
    push->AddTags({"u"});
    EXPECT_EQ(push->CallbackId(), 0);
    push->AddLocalNotification(LocalNotificationID::ActivityStart, 60, "Title", "Body");
    push->AddLocalNotification();
    push->ClearAllLocalNotification();
    EXPECT_EQ(push->PushDataQue().size(), 1u) << "queued notifications stay queued";
    EXPECT_TRUE(PushPlugin::calls().empty());
}

TEST_F(JPushHelperTest, InitStartsThePluginWithItsObjectsNameOnce) {
    const auto push = started("android_quon_store");
    const auto object = Engine::GameObject::Find("JPushHelper");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<JPushHelper>(), push);
    EXPECT_TRUE(object->survivesSceneLoad());
    const std::vector<PluginCall> expected{{"SetDebug", {"true"}}, {"SetAuth", {"true"}}, {"Init", {"JPushHelper"}}};
    EXPECT_EQ(PushPlugin::calls(), expected);
    // A second Init leaves the recorded calls and the instance as they were.
    JPushHelper::Init();
    EXPECT_EQ(PushPlugin::calls(), expected);
    EXPECT_EQ(JPushHelper::Instance(), push);
}

TEST_F(JPushHelperTest, AliasAndTagRequestsCarryTheNextSequenceNumbers) {
    const auto push = started("android_quon_store");
    PushPlugin::setRegistrationId("rid-9");
    EXPECT_EQ(push->GetRegistrationId(), "rid-9");
    push->SetAlias("player-1");
    push->SetTags({"a", "b"});
    push->AddTags({"c"});
    const auto calls = PushPlugin::calls();
    // Three calls come from Init and one from GetRegistrationId, so the alias and tag requests sit
    // at indexes 4 to 6. They use sequence numbers 0, 1 and 2, which leaves CallbackId at 3, the
    // next number to hand out.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[4], (PluginCall{"SetAlias", {"0", "player-1"}}));
    EXPECT_EQ(calls[5], (PluginCall{"SetTags", {"1", "[a, b]"}}));
    EXPECT_EQ(calls[6], (PluginCall{"AddTags", {"2", "[c]"}}));
    EXPECT_EQ(push->CallbackId(), 3);
}

TEST_F(JPushHelperTest, QueuedNotificationsGoToTheServiceInOrder) {
    const auto push = started("android_quon_store");
    push->AddLocalNotification(LocalNotificationID::ActivityStart, 3600, "First", "one");
    push->AddLocalNotification(LocalNotificationID::ActivityStart, 7200, "Second", "two");
    // The overload without arguments sends what is queued, oldest first, and empties the queue.
    // After the three Init calls that gives indexes 3 and 4; clearing then adds two more, the
    // removal and the badge reset, for seven in total. The plugin takes the body before the title,
    // the reverse of the helper's order.
    push->AddLocalNotification();
    push->ClearAllLocalNotification();
    const auto calls = PushPlugin::calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[3], (PluginCall{"AddLocalNotification", {"0", "one", "First", "1", "3600", ""}}));
    EXPECT_EQ(calls[4], (PluginCall{"AddLocalNotification", {"0", "two", "Second", "1", "7200", ""}}));
    EXPECT_EQ(calls[5], (PluginCall{"ClearAllNotifications", {}}));
    EXPECT_EQ(calls[6], (PluginCall{"SetBadgeNumber", {"0"}}));
    EXPECT_TRUE(push->PushDataQue().empty());
}

TEST_F(JPushHelperTest, CallbacksOfThePluginArriveByNameAndAreLogged) {
    started("android_quon_store");
    const std::pair<const char*, const char*> callbacks[] = {
        {"OnReceiveMessage", "{\"m\":1}"},  {"OnReceiveNotification", "{}"}, {"OnOpenNotification", "{}"},
        {"OnJPushTagOperateResult", "0"}, {"OnJPushAliasOperateResult", "0"}, {"OnGetRegistrationId", "rid"},
        {"OnMobileNumberOperatorResult", "ok"}};
    for (const auto& [name, arg] : callbacks) {
        // True means the plugin found a receiver for the name, so a callback method that was
        // renamed or dropped fails here.
        ASSERT_TRUE(PushPlugin::SendCallback(name, arg));
        EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Info,
                                         "<color=cyan>[JPushHelper]</color> " + std::string(name) + ": " + arg))
            << name;
    }
}

class BuglyHelperTest : public Testing::PlatformFixture {};

// Unlike JPushHelper, each Init repeats its full sequence of three calls. The player id is read at
// that moment: empty on the first run, "p-42" once it has been stored.
TEST_F(BuglyHelperTest, ServiceStartsWithTheAppIdAndTheLastPlayer) {
    BuglyHelper::Init();
    Engine::PlayerPrefs::SetString("LAST_LOGIN_PLAYER_ID", "p-42");
    BuglyHelper::Init();
    const std::string id(BuglyHelper::BuglyAppId);
    EXPECT_EQ(Engine::CrashReportPlugin::calls(),
              (std::vector<PluginCall>{{"InitWithAppId", {id}}, {"EnableExceptionHandler", {}}, {"SetUserId", {""}},
                                       {"InitWithAppId", {id}}, {"EnableExceptionHandler", {}}, {"SetUserId", {"p-42"}}}));
}

} // namespace
} // namespace Tech::Vesk::Platform
