// Player preferences: typed values, the file they live in, and what
// happens when it cannot be read or written.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/PlayerFixture.h"
#include "engine/PlayerPrefs.h"

namespace EngineTests {
namespace {

using Engine::PlayerPrefs;

class PlayerPrefsTest : public PlayerFixture {
protected:
    // Must match the dataPath given to the player, both in the fixture's SetUp and in restart().
    std::filesystem::path file() const { return folder() / "data" / PlayerPrefs::kFileName; }

    // Ends the player and starts a new one on the same folders, as a second run of the game would.
    void restart() {
        // The old player has to end first, since Start throws while one is running. The fixture's
        // log capture is left in place, so engineLog() also sees what the new player reports.
        Engine::Player::Shutdown();
        Engine::PlayerConfig config;
        config.echoLogToConsole = false;
        config.packagePath = folder() / "package";
        config.dataPath = folder() / "data";
        Engine::Player::Start(config);
    }

    // Gives an empty string when the file cannot be opened.
    std::string fileText() const {
        std::ifstream in(file());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(PlayerPrefsTest, EachKeyHoldsOneTypedValue) {
    PlayerPrefs::SetInt("score", 42);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("name", "Zoë");
    EXPECT_EQ(PlayerPrefs::GetInt("score"), 42);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Zoë");

    // All types share one set of keys, so "volume" exists here but holds a float, and asking for
    // an int falls back to the given default.
    EXPECT_EQ(PlayerPrefs::GetInt("volume", -1), -1) << "another type reads as the default";
    EXPECT_EQ(PlayerPrefs::GetString("score", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetFloat("missing", 1.5f), 1.5f);

    PlayerPrefs::SetString("score", "high");
    EXPECT_EQ(PlayerPrefs::GetInt("score", 7), 7) << "a new value of another type replaces the old";
    EXPECT_EQ(PlayerPrefs::GetString("score"), "high");

    PlayerPrefs::DeleteKey("score");
    EXPECT_FALSE(PlayerPrefs::HasKey("score"));
    EXPECT_TRUE(PlayerPrefs::HasKey("name"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    // Neither text is valid UTF-8: the byte 0xff never occurs in it, and 0xc3 opens a two-byte
    // character whose second byte is absent. Keys and values are both checked.
    EXPECT_THROW(PlayerPrefs::SetInt("\xff", 1), std::invalid_argument);
    EXPECT_THROW(PlayerPrefs::SetString("k", "\xc3"), std::invalid_argument);
}

TEST_F(PlayerPrefsTest, SavedValuesAreReadByTheNextRun) {
    PlayerPrefs::SetInt("level", -3);
    PlayerPrefs::SetFloat("tiny", 1e-30f);
    // JSON has no number for NaN or infinity, so these two show that the file format has a way of
    // its own to carry them. NaN is unequal to itself, which is why it is read back with isnan.
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetFloat("inf", -std::numeric_limits<float>::infinity());
    PlayerPrefs::SetString("empty", "");
    EXPECT_FALSE(std::filesystem::exists(file())) << "nothing is written before a save";
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(std::filesystem::exists(file()));
    // No temporary file may be left beside the real one after a successful save.
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".tmp"));

    restart();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), -3);
    EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), 1e-30f);
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
}

TEST_F(PlayerPrefsTest, UnsavedChangesAreSavedWhenThePlayerShutsDown) {
    // There is no Save call on purpose: the Shutdown inside restart() has to write the value.
    PlayerPrefs::SetInt("coins", 9);
    restart();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 9);
}

TEST_F(PlayerPrefsTest, AFileThatCannotBeReadIsReportedAndKeptUntilTheNextSave) {
    // Four ways to fail: broken syntax, an array at the top, a text where an int belongs, and a
    // number above the 32-bit limit of 2147483647.
    for (const char* text : {"{not json", "[1, 2]", R"({"ints": {"a": "text"}})", R"({"ints": {"a": 99999999999}})"}) {
        SCOPED_TRACE(text);
        // The player ends before the file is planted, so its own save at shutdown cannot overwrite
        // the text. The second Shutdown, in restart(), then finds no player and does nothing.
        Engine::Player::Shutdown();
        { std::ofstream(file()) << text; }
        restart();
        EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error, "PlayerPrefs: cannot read"));
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        EXPECT_EQ(fileText(), text);
        // Without this, the error from one text would satisfy the check for the next.
        engineLog().Clear();
    }
    PlayerPrefs::SetInt("a", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
    restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    EXPECT_FALSE(engineLog().Contains(Engine::LogSeverity::Error, "PlayerPrefs"));
}

TEST_F(PlayerPrefsTest, AFailedSaveKeepsTheChangesUnsaved) {
    // A directory cannot be replaced by a file, which makes the save fail without touching
    // permissions.
    std::filesystem::create_directories(file());  // a folder where the file should go
    PlayerPrefs::SetInt("a", 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error, "PlayerPrefs::Save: cannot replace"));
    // Removes the directory, which works only while it is empty, and so clears the way for the
    // second save.
    std::filesystem::remove(file());
    EXPECT_TRUE(PlayerPrefs::Save()) << "still unsaved, so the next save writes";
    restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

} // namespace
} // namespace EngineTests
