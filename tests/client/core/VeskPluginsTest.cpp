/*
 * Checks what becomes of the plugins that the VESK_GAME_PLUGIN lines below register when an engine
 * starts. Starting the engine in the fixture's SetUp creates and initialises them, and the plugins
 * write each step that succeeds to g_events. The tests then compare that journal, the plugin list
 * and the engine log. The registered types cover success, a throwing InitPlugin, a throwing
 * constructor and a type that is no plugin at all.
 */
#include "client/core/VeskPlugins.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/core/VeskEngine.h"
#include "client/core/VeskEngineCom.h"
#include "common/VeskEngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace Game {

inline std::vector<std::string> g_events;

struct FirstPlugin : Tech::Vesk::Client::IGamePlugin {
    FirstPlugin() { g_events.push_back("create first"); }
    void InitPlugin() override { g_events.push_back("init first"); }
};
struct FailingInit : Tech::Vesk::Client::IGamePlugin {
    FailingInit() { g_events.push_back("create failing"); }
    // Throws before writing an event, so the journal has "create failing" but no matching init
    // entry.
    void InitPlugin() override { throw std::runtime_error("cannot init"); }
};
struct FailingCreate : Tech::Vesk::Client::IGamePlugin {
    FailingCreate() { throw std::runtime_error("cannot create"); }
    void InitPlugin() override {}
};
struct NotAPlugin {};
struct LastPlugin : Tech::Vesk::Client::IGamePlugin {
    LastPlugin() { g_events.push_back("create last"); }
    void InitPlugin() override { g_events.push_back("init last"); }
};

} // namespace Game

VESK_GAME_PLUGIN(Game::FirstPlugin);
VESK_GAME_PLUGIN(Game::FailingInit);
VESK_GAME_PLUGIN(Game::FailingCreate);
VESK_GAME_PLUGIN(Game::NotAPlugin);
VESK_GAME_PLUGIN(Game::LastPlugin);

namespace Tech::Vesk::Client {
namespace {

class VeskPluginsTest : public Testing::VeskEngineFixture {
protected:
    void SetUp() override {
        // Must run before the base SetUp, which starts the engine and so creates the plugins;
        // clearing afterwards would wipe the events under test.
        Game::g_events.clear();
        VeskEngineFixture::SetUp();
    }
};

TEST_F(VeskPluginsTest, PluginsAreCreatedThenInitialisedInRegistrationOrder) {
    EXPECT_EQ(Game::g_events, (std::vector<std::string>{"create first", "create failing", "create last",
                                                        "init first", "init last"}));
    // FailingInit still counts, because it was created before its InitPlugin threw. FailingCreate
    // and NotAPlugin never yielded an object, which leaves three of five.
    ASSERT_EQ(VeskPlugins::Plugins().size(), 3u);
    EXPECT_TRUE(engineLog().Contains("[INFO]  Add game plugin : Game.FirstPlugin"));
    // The "Add" line appears even for a type that is then rejected, so it doesn't prove that a
    // plugin was created.
    EXPECT_TRUE(engineLog().Contains("[INFO]  Add game plugin : Game.NotAPlugin"));
}

TEST_F(VeskPluginsTest, FailuresAreLoggedOneByOne) {
    EXPECT_TRUE(engineLog().Contains("[ERROR] Type Game.NotAPlugin not a IGamePlugin"));
    EXPECT_TRUE(engineLog().Contains("[ERROR] Create game plugin Game.FailingCreate error : cannot create"));
    EXPECT_TRUE(engineLog().Contains("[ERROR] Init game plugin Game.FailingInit error : cannot init"));
}

TEST_F(VeskPluginsTest, ARestartedEngineSetsUpNoPluginTwice) {
    // A copy, so that events added by the second start would show up as a difference.
    const auto events = Game::g_events;
    Engine::DestroyImmediate(VeskEngine::VeskObj());
    VeskEngine::Start(false);
    ASSERT_NE(VeskEngineCom::Instance(), nullptr) << "the new driver started";
    EXPECT_EQ(Game::g_events, events);
    EXPECT_EQ(VeskPlugins::Plugins().size(), 3u);
    EXPECT_EQ(engineLog().Count("Add game plugin : Game.FirstPlugin"), 1);
}

} // namespace
} // namespace Tech::Vesk::Client
