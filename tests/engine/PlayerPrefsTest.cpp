#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/EngineFixture.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"

namespace EngineTests {
namespace {

using Tech::Vesk::Testing::EngineFixture;

using Engine::PlayerPrefs;

class PlayerPrefsTest : public EngineFixture {
protected:
    std::filesystem::path prefsFile() const { return Engine::Application::dataPath() / "player_prefs.json"; }

    // Ends the player and starts a new one on the same data folder, as a second run of the game does.
    void Restart() {
        const auto data = Engine::Application::dataPath();
        Engine::Player::Shutdown();
        Engine::PlayerConfig config;
        config.echoLogToConsole = false;
        config.dataPath = data;
        config.packagePath = data.parent_path() / "package";
        Engine::Player::Start(config);
    }
};

TEST_F(PlayerPrefsTest, ValuesReadBackByTheirKindWithFallbacksForOthers) {
    PlayerPrefs::SetString("LAST_LOGIN_PLAYER_ID", "p-1");
    PlayerPrefs::SetInt("volume", 7);
    PlayerPrefs::SetFloat("speed", 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("LAST_LOGIN_PLAYER_ID"), "p-1");
    EXPECT_EQ(PlayerPrefs::GetInt("volume"), 7);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("speed"), 1.5f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 7.0f);
    EXPECT_EQ(PlayerPrefs::GetString("volume", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetInt("LAST_LOGIN_PLAYER_ID", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");
    EXPECT_TRUE(PlayerPrefs::HasKey("speed"));
    PlayerPrefs::DeleteKey("speed");
    EXPECT_FALSE(PlayerPrefs::HasKey("speed"));
}

TEST_F(PlayerPrefsTest, ValuesSurviveTheNextRunThroughTheQuitsWrite) {
    PlayerPrefs::SetString("SDKInitMsg", "hello");
    PlayerPrefs::SetInt("runs", 1);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("SDKInitMsg"), "hello");
    EXPECT_EQ(PlayerPrefs::GetInt("runs"), 1);
}

TEST_F(PlayerPrefsTest, DeleteAllIsKeptTooAndSaveWritesAtOnce) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save();
    EXPECT_TRUE(std::filesystem::exists(prefsFile()));
    PlayerPrefs::DeleteAll();
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
}

TEST_F(PlayerPrefsTest, DamagedFileStartsEmptyWithAWarning) {
    std::ofstream(prefsFile()) << "{not json";
    EXPECT_EQ(PlayerPrefs::GetString("x", "fallback"), "fallback");
    EXPECT_TRUE(engineLog().ContainsPart(Engine::LogSeverity::Warning, "is not a preferences file; starting empty"));
}

} // namespace
} // namespace EngineTests
