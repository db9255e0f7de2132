/*
 * Exercises the static message bus from registration through delivery to removal. All calls share
 * one process-wide dispatcher, so listeners outlast the statement that added them and the first
 * test ends by clearing them. Listeners receive a MsgData pointer, which they can read or use to
 * cancel further delivery.
 */
#include "lite/msg/MsgBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tech::Vesk::Msg {
namespace {

struct Hud : std::enable_shared_from_this<Hud> {
    // The pointer may be null, so it is tested before use.
    void OnWon(MsgData* msg) { seen.push_back(msg ? msg->ToString() : "null"); }
    std::vector<std::string> seen;
};

TEST(MsgBus, ForwardsEveryOperationToOneProcessWideDispatcher) {
    auto hud = std::make_shared<Hud>();
    auto listener = MsgListener::Bind<&Hud::OnWon>(hud.get());
    MsgBus::AddListener("LevelWon", listener, true, "hud");
    MsgBus::AddListener("LevelWon", listener);  // already registered
    EXPECT_EQ(MsgBus::ListenerCount("LevelWon"), 1);
    EXPECT_TRUE(MsgBus::HasListener("LevelWon"));
    EXPECT_TRUE(MsgBus::HasListener("LevelWon", listener));

    // Sending a bare name delivers a null message, recorded as "null"; the pair forms build a
    // MsgData first. Five sends give five entries, which also shows that the repeated registration
    // did not double the calls.
    MsgBus::SendMsg("LevelWon");
    MsgBus::SendMsg("LevelWon", "stars", 3);
    MsgBus::SendMsg("LevelWon", "stars", 3, "time", 1.5);
    MsgData msg("LevelWon", "best", true);
    MsgBus::SendMsg(msg);
    MsgBus::SendMsg(&msg);
    EXPECT_EQ(hud->seen, (std::vector<std::string>{"null", "MsgData(LevelWon,stars=3)",
                                                   "MsgData(LevelWon,stars=3,time=1.5)",
                                                   "MsgData(LevelWon,best=True)", "MsgData(LevelWon,best=True)"}));

    MsgBus::RemoveListener("LevelWon", listener);
    EXPECT_EQ(MsgBus::ListenerCount("LevelWon"), 0);
    MsgBus::AddListener("LevelWon", listener);
    MsgBus::AddListener("LevelLost", listener);
    // Without a listener argument, removal goes by name and leaves "LevelLost" alone.
    MsgBus::RemoveListener("LevelWon");
    EXPECT_FALSE(MsgBus::HasListener("LevelWon"));
    EXPECT_TRUE(MsgBus::HasListener("LevelLost"));
    MsgBus::ClearListener();
    EXPECT_FALSE(MsgBus::HasListener("LevelLost"));
}

TEST(MsgBus, AListenerStopsTheRestThroughTheMessageFlag) {
    std::vector<std::string> order;
    MsgListener first = [&](MsgData* msg) {
        order.push_back("first");
        msg->IsCanceled = true;
    };
    MsgListener second = [&](MsgData*) { order.push_back("second"); };
    MsgBus::AddListener("Tap", first);
    MsgBus::AddListener("Tap", second);
    // A pair is passed so that `first` gets a real message to set its flag on.
    MsgBus::SendMsg("Tap", "x", 1);
    EXPECT_EQ(order, std::vector<std::string>{"first"});
}

} // namespace
} // namespace Tech::Vesk::Msg
