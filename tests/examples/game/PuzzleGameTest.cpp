// The example game run from the example package, as the player runs it:
// the update screen hands over, taps and drags reach the board through the
// input bus, moves go through the command bus, the save and the score
// report leave the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "DevServer.h"
#include "Level.h"
#include "client/net/WebRequestWrapper.h"
#include "common/NetWait.h"
#include "engine/AssetBundle.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "lite/data/ByteBuffer.h"
#include "lite/data/GameDataPacket.h"
#include "lite/data/utils/Base64.h"
#include "main/bootstrap/StartupFixture.h"

namespace Tech::Vesk::Testing {
namespace {

using Game::Cell;

// Level 1 of the package's level table, which the game deals from the same seed.
const Game::Level kLevel1{1, 10, 300, 5, 1001};
// Frames from the start-up to the game's first: the screen, 60 frames of
// its bar, the game's creation and its Start.
constexpr int kStartFrames = 63;
// Frames between taps, longer than the double tap's half second.
constexpr int kTapGap = 40;
// Frames for the tiles of a move to come to rest.
constexpr int kSettleFrames = 60;

// Columns run along x and rows along y, 120 pixels apart, from (120, 440) for cell (0,0). Cell
// (4,4) is therefore tapped at (600, 920).
Engine::Vector2 screenAt(Cell cell) {
    return {120.0f + 120.0f * static_cast<float>(cell.col), 440.0f + 120.0f * static_cast<float>(cell.row)};
}

// A text posted as a form body, "%XX" and "+" undone.
std::string formDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A bare plus stands for a space in a form body. Base64 uses plus as a digit, so a real
        // one has to arrive as %2B.
        if (text[i] == '+') out += ' ';
        else if (text[i] == '%' && i + 2 < text.size()) {
            // "%2B" gives 0x2B, or 43, the plus sign. An escape cut short at the end of the text
            // is copied as it stands, while one without hex digits makes stoi throw.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Together with the loop's own step this passes all three characters of the escape.
            i += 2;
        } else out += text[i];
    }
    return out;
}

// Drives the game through simulated touches and reads the outcome from its texts, log and save
// files. Tests that need expected scores play the same moves on a LevelPlay of their own, built
// from kLevel1, which agrees with the game as long as both have the same deal and the same moves.
class PuzzleGameTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // Retries and time-outs of the score report follow the manual clock.
        Net::WebRequestWrapper::Settings().Clock = Delegate<int64_t()>(
            [] { return static_cast<int64_t>(std::llround(Engine::Time::realtimeSinceStartup() * 1000.0)); });
    }

    // Must run before the start-up for the game to find its settings. The server's address goes
    // into the JSON unescaped, so it must hold no quotes or backslashes.
    void Settings(const std::string& server) {
        std::filesystem::create_directories(dataPath());
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement.
        std::ofstream(dataPath() / "game_settings") << "{\"scoreServer\": \"" << server << "\"}";
    }
    void StartGame(const std::string& server = "") {
        Settings(server);
        RunStartup(kStartFrames);
    }
    // Press and release fall in different frames. The 40 frames after them, about 0.67 s at 60
    // frames a second, keep the next tap from counting as a double tap.
    void Tap(Engine::Vector2 at) {
        Engine::InputDevice::TouchDown(0, at);
        StepFrames(1);
        Engine::InputDevice::TouchUp(0, at);
        StepFrames(kTapGap);
    }
    // Passes through the midpoint so that the finger is seen moving: from (0,0) to (0,1) it goes
    // from x = 120 over 180 to 240. Unlike Tap it waits just one frame after the release.
    void Drag(Cell from, Cell to) {
        const auto a = screenAt(from), b = screenAt(to);
        Engine::InputDevice::TouchDown(0, a);
        StepFrames(3);
        Engine::InputDevice::TouchMove(0, {(a.x + b.x) / 2, (a.y + b.y) / 2});
        StepFrames(3);
        Engine::InputDevice::TouchMove(0, b);
        StepFrames(2);
        Engine::InputDevice::TouchUp(0, b);
        StepFrames(1);
    }
    // Plays level 1 to its end with the first move the board offers each time.
    Game::LevelPlay PlayLevel1() {
        // This copy tells which move comes next and when the level is over. It must be given the
        // very moves the game gets, or the two boards drift apart.
        Game::LevelPlay play(kLevel1);
        while (play.state() == Game::LevelState::Playing) {
            const auto [a, b] = play.board().FindMove();
            Tap(screenAt(a));
            Tap(screenAt(b));
            // Lets the tiles come to rest before the next pair is tapped.
            StepFrames(kSettleFrames);
            // Brings the copy level with the game. Without it the loop would offer the same move
            // for ever.
            play.Play(a, b);
        }
        return play;
    }
    std::string Hud(const std::string& name) {
        auto go = Engine::GameObject::Find("Game/Hud/" + name);
        auto text = go ? go->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    // Whether the selection frame shows (Find skips inactive objects; FindChild does not).
    bool SelectionShown() {
        const auto game = Engine::GameObject::Find("Game");
        const auto selection = game ? game->FindChild("Selection") : nullptr;
        return selection && selection->activeSelf();
    }
    bool Logged(std::string_view part) { return !linesWith(part).empty(); }
    // Reads the first line of a saved value. A file that does not exist gives an empty string.
    std::string SavedValue(const std::string& name) {
        std::ifstream in(dataPath() / "puzzle" / name);
        std::string text;
        std::getline(in, text);
        return text;
    }
    std::vector<std::string> ErrorLines() {
        return engineLog().messages(Engine::LogSeverity::Error);
    }
};

TEST_F(PuzzleGameTest, TheFullBarStartsTheGameWhichTakesOverTheBundles) {
    StartGame();
    const auto game = Engine::GameObject::Find("Game");
    ASSERT_NE(game, nullptr);
    const auto components = game->components();  // a copy of the list
    EXPECT_TRUE(std::any_of(components.begin(), components.end(),
                            [](const auto& c) { return Engine::ComponentRegistry::NameOf(*c) == "PuzzleGame"; }));
    EXPECT_EQ(Engine::GameObject::Find("UpdateView"), nullptr) << "the update screen is gone";
    std::vector<std::string> bundles;
    for (const auto& b : Engine::AssetBundle::GetAllLoadedAssetBundles()) bundles.push_back(b->name());
    EXPECT_NE(std::find(bundles.begin(), bundles.end(), "font"), bundles.end()) << "the game keeps the texts' font";
    EXPECT_NE(std::find(bundles.begin(), bundles.end(), "game"), bundles.end());

    EXPECT_TRUE(Logged("PuzzleGame starts level 1: 10 moves for 300 points, 5 kinds"));
    EXPECT_EQ(Hud("Title"), "Vesk Gems");
    EXPECT_EQ(Hud("Level"), "Level 1 · goal 300");
    EXPECT_EQ(Hud("Score"), "Score 0");
    EXPECT_EQ(Hud("Moves"), "Moves left 10 · best 0");
    // Compared with an empty list, rather than asked whether it is empty, so that a failure prints
    // the errors.
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
}

TEST_F(PuzzleGameTest, ATapSelectsAndATapOnANeighbourSwaps) {
    StartGame();
    Game::LevelPlay play(kLevel1);
    const auto [a, b] = play.board().FindMove();
    // The copy plays the move first, and its points are the score the game must show after the
    // second tap.
    const auto result = play.Play(a, b);
    Tap(screenAt(a));
    EXPECT_TRUE(SelectionShown());
    Tap(screenAt(b));
    EXPECT_EQ(Hud("Score"), "Score " + std::to_string(result.points));
    EXPECT_EQ(Hud("Moves"), "Moves left 9 · best 0");
    EXPECT_FALSE(SelectionShown());
}

TEST_F(PuzzleGameTest, ADragSwapsWithTheNeighbourItPointsAt) {
    StartGame();
    Game::LevelPlay play(kLevel1);
    const auto [a, b] = play.board().FindMove();
    play.Play(a, b);
    Drag(a, b);
    EXPECT_EQ(Hud("Moves"), "Moves left 9 · best 0");
    EXPECT_EQ(Hud("Score"), "Score " + std::to_string(play.score()));
}

TEST_F(PuzzleGameTest, ASwapThatMakesNoMatchCostsNoMove) {
    StartGame();
    // This pair makes no match on the deal of level 1's seed. Another seed in the table could turn
    // it into a valid move and fail the test.
    Tap(screenAt({0, 0}));
    Tap(screenAt({0, 1}));
    EXPECT_TRUE(Logged("PuzzleGame refuses the swap (0,0)-(0,1): it makes no match"));
    EXPECT_EQ(Hud("Moves"), "Moves left 10 · best 0");
}

TEST_F(PuzzleGameTest, TheLanguageButtonSwitchesToFrenchAndTheSaveKeepsIt) {
    StartGame();
    // A point above the board, whose first row lies at y = 440.
    Tap({540, 120});
    EXPECT_EQ(Hud("Title"), "Gemmes Vesk");
    EXPECT_EQ(Hud("Level"), "Niveau 1 · objectif 300");
    // The button names the language it would switch to, not the current one.
    EXPECT_EQ(Hud("LanguageButton/Label"), "English");
    EXPECT_EQ(SavedValue("language"), "fr") << "a change of language is saved at once";
    Tap({540, 120});
    EXPECT_EQ(Hud("Title"), "Vesk Gems");
}

TEST_F(PuzzleGameTest, AWonLevelIsSavedAndATapGoesOnToTheNext) {
    StartGame();
    const Game::LevelPlay play = PlayLevel1();
    ASSERT_EQ(play.state(), Game::LevelState::Won);
    EXPECT_TRUE(Logged("PuzzleGame level 1 won with " + std::to_string(play.score()) + " points"));
    EXPECT_EQ(Hud("Message"), "Level complete! Tap the board to go on.");
    EXPECT_EQ(SavedValue("best_score"), std::to_string(play.score()));
    // Counted from zero: after level 1 the value is 1, and the tap below starts level 2.
    EXPECT_EQ(SavedValue("next_level"), "1");
    EXPECT_EQ(SavedValue("levels_won"), "1");
    Tap(screenAt({4, 4}));
    EXPECT_TRUE(Logged("PuzzleGame starts level 2: 12 moves for 600 points, 5 kinds"));
    // The moves start afresh at 12, while the best score carries over from level 1.
    EXPECT_EQ(Hud("Moves"), "Moves left 12 · best " + std::to_string(play.score()));
}

TEST_F(PuzzleGameTest, AServerThatCannotBeReachedCostsAWarningAndTheGameGoesOn) {
    int port = 0;
    {
        // Started just to learn a port that can be had on this machine.
        Cli::DevServer probe{Cli::DevServerOptions{}};
        probe.Start();
        port = probe.Port();
    }  // closed: nothing listens there now
    StartGame("http://127.0.0.1:" + std::to_string(port) + "/echo");
    PlayLevel1();
    // Steps of 1/60 s move the manual clock that SetUp gave to the requests, so retries and
    // time-outs pass in game time.
    EXPECT_TRUE(RunFramesUntil(player(), [&] { return Logged("PuzzleGame could not send the score report of level 1"); },
                               1.0f / 60.0f));
    Tap(screenAt({4, 4}));
    EXPECT_TRUE(Logged("PuzzleGame starts level 2"));
}

TEST_F(PuzzleGameTest, AFinishedLevelReachesTheServerAsAGameDataPacket) {
    // Declared before the server, whose callback refers to both, so they outlive it when the test
    // ends.
    std::mutex mutex;
    std::vector<std::string> bodies;
    Cli::DevServer server{Cli::DevServerOptions{}};
    // Serves as a listener here: it notes the body of each POST and returns None, so no fault is
    // injected. Set before Start, so that it is in place for the first request.
    server.SetFaultPlan([&](const Cli::RequestInfo& request) {
        std::lock_guard lock(mutex);
        if (request.method == "POST") bodies.push_back(request.body);
        return Cli::Fault::None;
    });
    server.Start();
    StartGame(server.BaseUrl() + "/echo");
    const Game::LevelPlay play = PlayLevel1();
    ASSERT_TRUE(RunFramesUntil(player(), [&] { return Logged("PuzzleGame sent the score report of level 1"); }));
    // Stopped before the bodies are read, because the checks below read them without the lock.
    server.Stop();

    // One finished level makes exactly one POST.
    ASSERT_EQ(bodies.size(), 1u);
    // Undoes the wrapping from the outside in: form escapes, then Base64, then the packet, whose
    // data is the JSON text.
    const auto bytes = Utils::Base64::Decode(formDecoded(bodies[0]));
    Data::ByteBuffer buffer(bytes);
    const auto packet = Net::GameDataPacket::From(buffer, true);
    ASSERT_TRUE(packet.has_value());
    EXPECT_EQ(packet->Code, 2001) << "a score report";
    EXPECT_EQ(packet->Info, 1);
    ASSERT_TRUE(packet->Data.has_value());
    // The report gives the moves used, not those left: with 3 of 10 left it says 7. The fixed
    // "won":true relies on the first offered moves winning this deal.
    EXPECT_EQ(std::string(packet->Data->begin(), packet->Data->end()),
              "{\"level\":1,\"score\":" + std::to_string(play.score()) +
                  ",\"moves\":" + std::to_string(kLevel1.moves - play.movesLeft()) + ",\"won\":true}");
}

} // namespace
} // namespace Tech::Vesk::Testing
