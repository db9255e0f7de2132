#pragma once
// PuzzleGame: the example game, a match-3 on an 8 x 8 board. UpdateView
// starts it on a scene object "Game" and hands it the start-up bundles
// ("SetLoadedBundles"; it takes the texts' font from "font"). On its first
// frame it loads what it needs:
//   - the bundle "game" (sprites, sounds, the level table "levels", the
//     localisation files "texts_en" and "texts_fr") through AssetBundleStore
//     and AssetBus;
//   - its settings "game_settings" from the package or the data folder
//     (FileManager), a JSON object whose "scoreServer" is the packet address
//     of the score reports (empty: none);
//   - its save (GameSave) in the data folder.
// It shows the board as tile entities (TileCom), takes clicks and drags on
// the board through an InputEventHandler, and plays each swap as a SwapCmd
// through the command bus. A level ends won or lost (Level.h); the next tap
// on the board goes on to the next level or tries again. Sounds play
// through an AudioManager; each finished level is saved and reported.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Board.h"
#include "GameSave.h"
#include "GameTexts.h"
#include "Level.h"
#include "ScoreReport.h"
#include "SwapCmd.h"
#include "engine/Component.h"
#include "main/bootstrap/Startup.h"

namespace Engine {
class Font;
class GameObject;
class Sprite;
class Text;
} // namespace Engine

namespace Tech::Vesk::Client {
namespace Assets {
class AssetRef;
}
namespace Audio {
class AudioManager;
}
namespace Entity {
class GameEntity;
}
} // namespace Tech::Vesk::Client

namespace Game {

class TileCom;

class PuzzleGame final : public Engine::Component, public ISwapTarget {
public:
    PuzzleGame();
    ~PuzzleGame() override;

    /// World position of the board's centre.
    static constexpr float kBoardX = 0.0f, kBoardY = -1.0f;

    /// Takes the start-up bundles; the game owns them from now on.
    void SetLoadedBundles(const Tech::Vesk::Bootstrap::LoadedBundles& bundles);

    /// The level being played; null before the first frame or without levels.
    const LevelPlay* play() const noexcept { return play_ ? &*play_ : nullptr; }
    /// The level's place in the level table.
    int levelIndex() const noexcept { return levelIndex_; }
    /// The cell under the world point, if it is on the board.
    static std::optional<Cell> CellAt(float x, float y);
    /// The world position of a cell's centre.
    static void CellCentre(Cell cell, float& x, float& y);

    /// A tap on `cell`: selects it, or swaps it with the selected neighbour;
    /// after a level has ended, goes on to the next level or tries again.
    void Tap(Cell cell);
    /// A drag from `from` towards the world point (x, y): swaps `from` with
    /// its neighbour in the drag's main direction.
    void Drag(Cell from, float x, float y);

    void PlaySwap(Cell a, Cell b) override;
    bool Settled() const override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool loadAssets();
    void buildScene();
    void startLevel(int index);
    void endLevel();
    void submit(Cell a, Cell b);
    void select(std::optional<Cell> cell);
    void showBoard(const Board::MoveResult* move);
    void refreshTexts();
    void toggleLanguage();
    void play(const char* sound);

    std::weak_ptr<PuzzleGame> self_;  // what commands and input callbacks hold
    Tech::Vesk::Bootstrap::LoadedBundles bundles_;
    std::shared_ptr<Engine::Font> font_;
    std::vector<std::shared_ptr<Tech::Vesk::Client::Assets::AssetRef>> assets_;  // disposed when the game goes
    std::vector<std::shared_ptr<Engine::Sprite>> tileSprites_;
    std::shared_ptr<Engine::Sprite> boardSprite_, selectSprite_, buttonSprite_;
    std::unique_ptr<Tech::Vesk::Client::Audio::AudioManager> audio_;
    std::unique_ptr<GameSave> save_;
    std::unique_ptr<ScoreReport> report_;
    GameTexts texts_;
    std::vector<Level> levels_;
    std::optional<LevelPlay> play_;
    int levelIndex_ = 0;
    int moveCount_ = 0;

    std::vector<std::shared_ptr<Tech::Vesk::Client::Entity::GameEntity>> tiles_;  // row by row from the bottom
    std::weak_ptr<Engine::GameObject> selection_;
    std::optional<Cell> selected_;
    std::optional<Cell> pressed_;
    struct Hud {
        std::weak_ptr<Engine::Text> title, level, score, moves, message, language;
    } hud_;
};

} // namespace Game
