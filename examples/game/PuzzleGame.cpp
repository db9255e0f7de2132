/*
 * Runs the example game from loading to teardown, with the rules left to LevelPlay and the drawing
 * of tiles to TileCom. Start loads the assets, builds the scene and starts a level; a failed load
 * leaves play_ empty, which turns taps, drags and swaps into no-ops. Input becomes a Tap or Drag,
 * then a SwapCmd on the command bus, which calls back PlaySwap; that updates play_, sets the tiles
 * falling and, on the last move, saves and reports the result. Update moves the tiles down each
 * frame, and Settled tells the command when it may end.
 */
#include "PuzzleGame.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "TileCom.h"
#include "client/assets/AssetBus.h"
#include "client/assets/AssetRef.h"
#include "client/assets/audio/AudioManager.h"
#include "client/assets/stores/AssetBundleStore.h"
#include "client/assets/stores/NewAssetBundleSource.h"
#include "client/core/GameCmdBus.h"
#include "client/entity/GameEntity.h"
#include "client/entity/SceneObjectCom.h"
#include "client/input/InputEventDispatcher.h"
#include "client/input/InputEventHandler.h"
#include "client/msg/VeskLiteExtension.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Font.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Physics2D.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/TextAnchor.h"
#include "engine/Time.h"
#include "lite/data/utils/BoundedJson.h"
#include "lite/log/Log.h"
#include "main/bootstrap/FileManager.h"

namespace Game {

namespace {

using Tech::Vesk::Client::Assets::AssetBundleStore;
using Tech::Vesk::Client::Assets::AssetBus;
using Tech::Vesk::Client::Entity::GameEntity;
using Tech::Vesk::Client::Entity::SceneObjectCom;
using Tech::Vesk::Client::Input::InputEventDispatcher;
using Tech::Vesk::Client::Input::InputEventHandler;
using Tech::Vesk::Logger::Log;
using Tech::Vesk::Msg::MsgData;

constexpr const char* kBundle = "game";
constexpr const char* kSettingsFile = "game_settings";
// Names passed to play() below; loadAssets registers each of them with the bundle, so a new sound
// has to be added here too.
constexpr const char* kSounds[] = {"swap", "refuse", "match", "cascade", "win", "lose"};
// The world is 19.2 units high, 100 pixels a unit on a screen 1920 pixels high.
constexpr float kHalfHeight = 9.6f;
// Positions and sizes of the texts and the button are given for this height and scaled by the real
// screen height, so a screen 960 pixels high halves them.
constexpr float kLayoutHeight = 1920.0f;
// A drag shorter than this (world units) from the pressed cell's centre swaps nothing.
constexpr float kMinDrag = 0.4f;
// The most the game waits for its save when it goes, milliseconds.
constexpr std::int64_t kSaveWaitMS = 2000;
// The most a checkpoint waits for the save queue, milliseconds: a few small
// files take a few ms, and a loaded machine may take far longer.
constexpr std::int64_t kCheckpointWaitMS = 2000;

std::string cellText(Cell cell) { return "(" + std::to_string(cell.row) + "," + std::to_string(cell.col) + ")"; }

std::shared_ptr<Engine::GameObject> child(const std::shared_ptr<Engine::GameObject>& parent, const char* name) {
    auto go = Engine::GameObject::Create(name);
    go->SetParent(parent, false);
    return go;
}

// Adds a centred text `y` layout units above the middle of the parent. On a screen 960 pixels high
// k is 0.5, so size 64 at y 860 becomes font size 32 at 430, in a box 83.2 high. Returns null if
// the component cannot be added; the weak pointers in hud_ then stay empty and refreshTexts skips
// them.
std::shared_ptr<Engine::Text> addText(const std::shared_ptr<Engine::GameObject>& parent, const char* name,
                                      const std::shared_ptr<Engine::Font>& font, float y, int size, float width = 1000) {
    const float k = static_cast<float>(Engine::Screen::height()) / kLayoutHeight;
    auto go = child(parent, name);
    auto& rect = go->AddRectTransform();
    rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
    rect.anchoredPosition = {0, y * k};
    rect.sizeDelta = {width * k, 2.6f * static_cast<float>(size) * k};
    auto text = go->AddComponent<Engine::Text>();
    if (!text) return nullptr;
    text->setFont(font);
    // A very small screen could round the size down to 0, so it is held at 1 or more.
    text->setFontSize(std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * k))));
    text->setAlignment(Engine::TextAnchor::MiddleCenter);
    text->setRaycastTarget(false);  // texts never hide the board from a tap
    return text;
}

} // namespace

// Defined here and not in the header, where AudioManager is only declared: the unique_ptr that
// holds it needs the full type to delete it.
PuzzleGame::PuzzleGame() = default;
PuzzleGame::~PuzzleGame() = default;

// Has to run before Start, since buildScene hands font_ to the texts as it creates them. A short
// list or a null second bundle leaves font_ empty, which loadAssets logs but does not treat as
// fatal.
void PuzzleGame::SetLoadedBundles(const Tech::Vesk::Bootstrap::LoadedBundles& bundles) {
    bundles_ = bundles;
    // In the start-up order: text-rendering, "font", "ui_common_init", "update".
    if (bundles_.size() > 1 && bundles_[1]) font_ = bundles_[1]->LoadAsset<Engine::Font>("title");
}

// Measures from the board's lower left corner in steps of one pitch; rows count upwards.
std::optional<Cell> PuzzleGame::CellAt(float x, float y) {
    const float half = Board::kSize * TileCom::kPitch / 2;
    // floor matters left of and below the board: a point 0.2 pitch outside gives -1 and is
    // refused, while a plain cast would cut it to 0 and take it for the first column.
    const int col = static_cast<int>(std::floor((x - (kBoardX - half)) / TileCom::kPitch));
    const int row = static_cast<int>(std::floor((y - (kBoardY - half)) / TileCom::kPitch));
    const Cell cell{row, col};
    if (!Board::InRange(cell)) return std::nullopt;
    return cell;
}

void PuzzleGame::CellCentre(Cell cell, float& x, float& y) {
    // Offset of the first cell's centre from the board's centre: with 8 cells it is -3.5 pitches,
    // and the last cell lies at +3.5. buildScene places the tiles with the same formula, so the
    // selection and the drag centre match them.
    const float first = (1 - Board::kSize) * TileCom::kPitch / 2;
    x = kBoardX + first + static_cast<float>(cell.col) * TileCom::kPitch;
    y = kBoardY + first + static_cast<float>(cell.row) * TileCom::kPitch;
}

void PuzzleGame::Start() {
    // Set before buildScene, because the input callbacks copy this weak pointer when they are
    // made, and submit needs it to create commands.
    if (const auto go = gameObject()) self_ = go->GetComponent<PuzzleGame>();
    if (!loadAssets()) {
        Log::Error("PuzzleGame cannot start: its bundle \"game\" is missing or incomplete (rebuild the package)");
        return;
    }
    buildScene();
    // The saved index may not fit the level table now loaded, so one out of range starts the first
    // level.
    const int next = save_->nextLevel();
    startLevel(next >= 0 && next < static_cast<int>(levels_.size()) ? next : 0);
}

// Loads everything the scene needs and carries on after a failure, so that one run logs as many
// problems as it can. Missing sprites, texts or levels make it return false; missing settings, a
// missing font or single bad level lines do not.
bool PuzzleGame::loadAssets() {
    const auto files = Tech::Vesk::Bootstrap::FileManager::Instance();

    // Settings: what the package says, unless the data folder has its own.
    std::string server;
    const std::string settings = files->ReadAllText(kSettingsFile);
    // Unreadable settings or a "scoreServer" that is not a string leave `server` empty, which only
    // turns the reports off.
    if (auto json = Tech::Vesk::Utils::BoundedJson::TryParse(settings); json && json->is_object()) {
        if (auto it = json->find("scoreServer"); it != json->end() && it->is_string()) server = it->get<std::string>();
    } else {
        Log::Warn(std::string("PuzzleGame finds no readable \"") + kSettingsFile + "\" (a JSON object): no score reports");
    }
    report_ = std::make_unique<ScoreReport>(server);
    Log::Info(server.empty() ? std::string("PuzzleGame sends no score reports (no \"scoreServer\" in game_settings)")
                             : "PuzzleGame reports scores to " + server);

    // Maps each asset name to the bundle it comes from. The store, the bundle file and the source
    // are set up before the first load below.
    std::unordered_map<std::string, std::string> assets;
    std::vector<std::string> names = {"board", "select", "button", "levels", "texts_en", "texts_fr"};
    for (int kind = 0; kind < Board::kMaxKinds; ++kind) names.push_back("tile_" + std::to_string(kind));
    for (const char* sound : kSounds) names.emplace_back(sound);
    for (const auto& name : names) assets.emplace(name, kBundle);
    AssetBundleStore::Init({{kBundle, {}}}, assets);
    AssetBundleStore::AddAssetBundleFile(kBundle, files->GetBundleFullPath(kBundle));
    AssetBus::SetSource(std::make_shared<Tech::Vesk::Client::Assets::NewAssetBundleSource>());

    // Keeps the reference in assets_ so that OnDestroy can dispose it, and returns null for a
    // sprite that is not found.
    auto sprite = [this](const std::string& name) -> std::shared_ptr<Engine::Sprite> {
        auto ref = AssetBus::LoadSprite(name);
        if (!ref) return nullptr;
        assets_.push_back(ref);
        return ref->AsSprite();
    };
    // A missing sprite is still pushed as null, so a tile kind stays equal to its index in
    // tileSprites_; the check below then fails the load.
    for (int kind = 0; kind < Board::kMaxKinds; ++kind) tileSprites_.push_back(sprite("tile_" + std::to_string(kind)));
    boardSprite_ = sprite("board");
    selectSprite_ = sprite("select");
    buttonSprite_ = sprite("button");
    const bool sprites = std::all_of(tileSprites_.begin(), tileSprites_.end(), [](const auto& s) { return s != nullptr; }) &&
                         boardSprite_ && selectSprite_ && buttonSprite_;

    const auto table = AssetBus::LoadText("levels");
    if (table) {
        LevelTable parsed = LevelTable::Parse(*table);
        // Lines with errors are logged and left out; the game plays with the levels that remain.
        for (const auto& error : parsed.errors) Log::Error("PuzzleGame: " + error);
        levels_ = std::move(parsed.levels);
    }
    if (levels_.empty()) Log::Error("PuzzleGame has no level to play: the level table \"levels\" is missing or empty");
    const bool texts = texts_.Load();

    // The save comes before the language is set, because it holds the player's choice.
    save_ = std::make_unique<GameSave>(files->GetWriteablePath());
    texts_.SetLanguage(save_->language());
    audio_ = std::make_unique<Tech::Vesk::Client::Audio::AudioManager>(gameObject());
    if (!font_) Log::Error("PuzzleGame has no font \"title\" from the bundle \"font\": its texts stay blank");
    return sprites && texts && !levels_.empty();
}

// Builds the scene once, after loadAssets. Sorting orders put the board at 0, the selection at 1
// and the tiles, set in TileCom, at 2, so the selection shows behind its tile.
void PuzzleGame::buildScene() {
    const auto root = gameObject();

    auto eye = child(root, "GameCamera");
    eye->transform().setLocalPosition({0, 0, -10});
    if (auto camera = eye->AddComponent<Engine::Camera>()) {
        camera->setOrthographic(true);
        camera->setOrthographicSize(kHalfHeight);
        camera->setBackgroundColor(Engine::Color(0.09f, 0.10f, 0.17f, 1));
    }

    // The board: its picture, and the one collider that takes its input.
    auto board = child(root, "Board");
    board->transform().setLocalPosition({kBoardX, kBoardY, 0});
    if (auto renderer = board->AddComponent<Engine::SpriteRenderer>()) {
        renderer->setSprite(boardSprite_);
        renderer->setSortingOrder(0);
    }
    if (auto collider = board->AddComponent<Engine::BoxCollider2D>())
        collider->setSize({Board::kSize * TileCom::kPitch, Board::kSize * TileCom::kPitch});
    if (auto handler = board->AddComponent<InputEventHandler>()) {
        // The callbacks hold the game weakly: they live on objects below the game's own object,
        // and a strong pointer would keep the game alive through its children.
        const std::weak_ptr<PuzzleGame> weak = self_;
        auto cellOf = [](MsgData& msg) {
            const auto at = Tech::Vesk::Msg::VeskLiteExtension::GetVector2(msg, InputEventDispatcher::STR_GamePos);
            return CellAt(at.x, at.y);
        };
        handler->OnPointDown = [weak, cellOf](MsgData& msg) {
            auto game = weak.lock();
            if (!game) return false;
            // Remembers the pressed cell for a drag that may follow. A press outside the board
            // stores none, and OnDragStart then refuses the drag.
            game->pressed_ = cellOf(msg);
            return game->pressed_.has_value();
        };
        handler->OnClick = [weak, cellOf](MsgData& msg) {
            auto game = weak.lock();
            const auto cell = cellOf(msg);
            if (!game || !cell) return false;
            game->Tap(*cell);
            return true;
        };
        handler->OnDragStart = [weak](MsgData&) {
            auto game = weak.lock();
            return game && game->pressed_.has_value();
        };
        handler->OnDragEnd = [weak](MsgData& msg) {
            auto game = weak.lock();
            if (!game || !game->pressed_) return;
            const auto at = Tech::Vesk::Msg::VeskLiteExtension::GetVector2(msg, InputEventDispatcher::STR_GamePos);
            // The drag is measured from the cell that was pressed, not from where the drag was
            // recognised; pressed_ is then cleared so that one press gives at most one drag.
            game->Drag(*game->pressed_, at.x, at.y);
            game->pressed_.reset();
        };
    }

    auto selection = child(root, "Selection");
    if (auto renderer = selection->AddComponent<Engine::SpriteRenderer>()) {
        renderer->setSprite(selectSprite_);
        renderer->setSortingOrder(1);
    }
    selection->SetActive(false);
    selection_ = selection;

    // One entity per cell: its scene object under the board's root, its tile component.
    const float first = (1 - Board::kSize) * TileCom::kPitch / 2;
    for (int row = 0; row < Board::kSize; ++row)
        for (int col = 0; col < Board::kSize; ++col) {
            auto entity = GameEntity::Create("tile_" + std::to_string(row) + "_" + std::to_string(col), {"tile"});
            // The scene object has to come before the TileCom, whose OnInit looks it up to attach
            // the sprite renderer.
            if (auto scene = entity->NewCom<SceneObjectCom>()) scene->SetParent(root);
            if (auto tile = entity->NewCom<TileCom>()) tile->Place({row, col}, kBoardX + first, kBoardY + first);
            tiles_.push_back(std::move(entity));
        }

    // The texts over everything, and the language button.
    auto canvas = child(root, "Hud");
    canvas->AddComponent<Engine::Canvas>();
    hud_.title = addText(canvas, "Title", font_, 860, 64);
    hud_.level = addText(canvas, "Level", font_, 770, 44);
    hud_.score = addText(canvas, "Score", font_, 690, 56);
    hud_.moves = addText(canvas, "Moves", font_, 610, 40);
    hud_.message = addText(canvas, "Message", font_, -690, 40);

    const float k = static_cast<float>(Engine::Screen::height()) / kLayoutHeight;
    auto button = child(canvas, "LanguageButton");
    auto& rect = button->AddRectTransform();
    rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
    rect.anchoredPosition = {0, -840 * k};
    rect.sizeDelta = {300 * k, 90 * k};
    if (auto image = button->AddComponent<Engine::Image>()) image->setSprite(buttonSprite_);
    hud_.language = addText(button, "Label", font_, 0, 40, 300);
    if (auto handler = button->AddComponent<InputEventHandler>()) {
        const std::weak_ptr<PuzzleGame> weak = self_;
        handler->OnClick = [weak](MsgData&) {
            if (auto game = weak.lock()) game->toggleLanguage();
            return true;
        };
    }
}

// `index` must lie within levels_; the callers check it or wrap it. play_ is replaced first, since
// showBoard and refreshTexts read the new level from it. Passing no move to showBoard puts the new
// tiles in place without a drop.
void PuzzleGame::startLevel(int index) {
    levelIndex_ = index;
    moveCount_ = 0;
    play_.emplace(levels_[static_cast<std::size_t>(index)]);
    const Level& level = play_->level();
    Log::Info("PuzzleGame starts level " + std::to_string(level.id) + ": " + std::to_string(level.moves) +
              " moves for " + std::to_string(level.target) + " points, " + std::to_string(level.kinds) + " kinds");
    select(std::nullopt);
    showBoard(nullptr);
    refreshTexts();
}

void PuzzleGame::Tap(Cell cell) {
    if (!play_) return;
    if (play_->state() != LevelState::Playing) {
        // Taps are ignored while the last move's tiles still fall, so the new board does not
        // replace them in mid-air.
        if (!Settled()) return;
        const bool won = play_->state() == LevelState::Won;
        // A win moves on and wraps round after the last level: with 3 levels, index 2 leads to (2
        // + 1) % 3 = 0. A loss repeats the same level.
        startLevel(won ? (levelIndex_ + 1) % static_cast<int>(levels_.size()) : levelIndex_);
        return;
    }
    if (selected_ && Board::Adjacent(*selected_, cell)) {
        // Copied first, because select clears selected_ before the swap is submitted.
        const Cell from = *selected_;
        select(std::nullopt);
        submit(from, cell);
    } else {
        // Tapping the selected cell again clears the selection; a cell that is no neighbour
        // becomes the new selection.
        select(selected_ == cell ? std::nullopt : std::optional<Cell>(cell));
    }
}

void PuzzleGame::Drag(Cell from, float x, float y) {
    if (!play_ || play_->state() != LevelState::Playing) return;
    float cx = 0, cy = 0;
    CellCentre(from, cx, cy);
    const float dx = x - cx, dy = y - cy;
    // The longer axis alone is compared with the limit, so a drag of 0.3 by 0.3 does nothing
    // although its length is about 0.42.
    if (std::max(std::fabs(dx), std::fabs(dy)) < kMinDrag) return;
    // The longer axis gives the direction, and a tie goes sideways. From cell (3,3), dx 0.5 and dy
    // -0.9 pick the cell below, (2,3).
    const Cell to = std::fabs(dx) >= std::fabs(dy) ? Cell{from.row, from.col + (dx > 0 ? 1 : -1)}
                                                   : Cell{from.row + (dy > 0 ? 1 : -1), from.col};
    select(std::nullopt);
    // A drag over the board's edge, such as right from column 7, still clears the selection but
    // submits no swap.
    if (Board::InRange(to)) submit(from, to);
}

// Queues the swap instead of playing it at once, so it can wait for the tiles of an earlier move
// to settle.
void PuzzleGame::submit(Cell a, Cell b) {
    if (const auto self = self_.lock()) Tech::Vesk::Client::GameCmdBus::Execute(std::make_shared<SwapCmd>(self, a, b));
}

void PuzzleGame::PlaySwap(Cell a, Cell b) {
    // Checked again although Tap and Drag checked it: a swap queued before this one may have ended
    // the level in the meantime.
    if (!play_ || play_->state() != LevelState::Playing) return;
    const Board::MoveResult result = play_->Play(a, b);
    // A refused swap leaves the board as it was, so nothing is redrawn and moveCount_ stays.
    if (!result.accepted) {
        Log::Info("PuzzleGame refuses the swap " + cellText(a) + "-" + cellText(b) + ": it makes no match");
        play("refuse");
        return;
    }
    ++moveCount_;
    Log::Info("PuzzleGame move " + std::to_string(moveCount_) + ": " + cellText(a) + "-" + cellText(b) + ", " +
              std::to_string(result.cascades.size()) + (result.cascades.size() == 1 ? " match" : " cascades") + ", +" +
              std::to_string(result.points) + ", score " + std::to_string(play_->score()) + ", " +
              std::to_string(play_->movesLeft()) + " moves left" + (result.reshuffled ? ", board dealt again" : ""));
    play(result.cascades.size() > 1 ? "cascade" : "match");
    showBoard(&result);
    // endLevel runs before the texts are refreshed, because it records the score and the moves
    // text shows the best one.
    if (play_->state() != LevelState::Playing) endLevel();
    refreshTexts();
}

// Called by PlaySwap for the move that ends the level, and so once per level, as later swaps are
// turned away. The result is saved and flushed before the report is sent.
void PuzzleGame::endLevel() {
    const Level& level = play_->level();
    const bool won = play_->state() == LevelState::Won;
    // Moves spent, not moves left: a level of 12 moves ended with 3 left reports 9.
    const int used = level.moves - play_->movesLeft();
    save_->RecordScore(play_->score());
    if (won) {
        save_->AddLevelWon();
        // Stored now, so that a game closed before the next tap resumes at the right level.
        save_->SetNextLevel((levelIndex_ + 1) % static_cast<int>(levels_.size()));
    } else {
        save_->SetNextLevel(levelIndex_);
    }
    Log::Info("PuzzleGame level " + std::to_string(level.id) + (won ? " won" : " lost") + " with " +
              std::to_string(play_->score()) + " points in " + std::to_string(used) + " moves (best " +
              std::to_string(save_->bestScore()) + ")");
    GameSave::Flush(kCheckpointWaitMS);
    play(won ? "win" : "lose");
    report_->Send(level.id, play_->score(), used, won);
}

// Polled by SwapCmd to learn when it may end. An entity without a TileCom counts as at rest, so it
// cannot hold up the queue.
bool PuzzleGame::Settled() const {
    for (const auto& entity : tiles_) {
        const auto tile = entity->GetCom<TileCom>();
        if (tile && tile->falling()) return false;
    }
    return true;
}

void PuzzleGame::Update() {
    const float dt = Engine::Time::deltaTime();
    for (const auto& entity : tiles_)
        if (const auto tile = entity->GetCom<TileCom>()) tile->Fall(dt);
}

// Gives the tiles their final kinds at once and lifts those in changed columns so that they fall
// into place; separate cascades are not shown one by one. If a move clears rows 3, 4 and 5 of a
// column, the tiles from row 3 up start 3 cells higher and those below stay put. A null `move`
// drops nothing.
void PuzzleGame::showBoard(const Board::MoveResult* move) {
    // A column drops by as many cells as its matches cleared, from its
    // lowest cleared cell up.
    int dropFrom[Board::kSize], dropBy[Board::kSize];
    // kSize is one past the top row, so a column without cleared cells has no tile at or above it
    // and stays still.
    std::fill(std::begin(dropFrom), std::end(dropFrom), Board::kSize);
    std::fill(std::begin(dropBy), std::end(dropBy), 0);
    if (move)
        for (const auto& cascade : move->cascades)
            for (const Cell cell : cascade.cleared) {
                dropFrom[cell.col] = std::min(dropFrom[cell.col], cell.row);
                ++dropBy[cell.col];
            }
    const Board& board = play_->board();
    for (const auto& entity : tiles_) {
        const auto tile = entity->GetCom<TileCom>();
        if (!tile) continue;
        const Cell cell = tile->cell();
        tile->SetKind(board.At(cell), tileSprites_);
        // Several cascades can clear more cells in a column than it has, say 3 + 3 + 3 = 9, so the
        // drop is capped at the board's height.
        if (move && cell.row >= dropFrom[cell.col]) tile->Drop(std::min(dropBy[cell.col], Board::kSize));
    }
}

// Keeps selected_ and the marker in step, so other methods change the selection through here.
void PuzzleGame::select(std::optional<Cell> cell) {
    selected_ = cell;
    const auto selection = selection_.lock();
    if (!selection) return;
    selection->SetActive(cell.has_value());
    if (!cell) return;
    float x = 0, y = 0;
    CellCentre(*cell, x, y);
    selection->transform().setLocalPosition({x, y, 0});
}

void PuzzleGame::refreshTexts() {
    if (!play_) return;
    auto set = [](const std::weak_ptr<Engine::Text>& slot, std::string text) {
        if (auto t = slot.lock()) t->setText(std::move(text));
    };
    const Level& level = play_->level();
    set(hud_.title, texts_.Get("title"));
    set(hud_.level, texts_.Get("level", level.id, level.target));
    set(hud_.score, texts_.Get("score", play_->score()));
    set(hud_.moves, texts_.Get("moves", play_->movesLeft(), save_->bestScore()));
    // Winning the last level in the table shows the "finished" text in place of "won".
    const bool last = levelIndex_ + 1 == static_cast<int>(levels_.size());
    set(hud_.message, play_->state() == LevelState::Won ? texts_.Get(last ? "finished" : "won")
                      : play_->state() == LevelState::Lost ? texts_.Get("lost")
                                                           : texts_.Get("hint"));
    set(hud_.language, texts_.Get("switch_language"));
}

void PuzzleGame::toggleLanguage() {
    texts_.SetLanguage(texts_.OtherLanguageCode());
    save_->SetLanguage(texts_.LanguageCode());
    GameSave::Flush(kCheckpointWaitMS);
    Log::Info("PuzzleGame speaks " + texts_.LanguageCode());
    refreshTexts();
}

// Does nothing while there is no audio manager, that is before loadAssets and after OnDestroy.
void PuzzleGame::play(const char* sound) {
    if (audio_) audio_->Play(sound);
}

// Copes with a game whose Start failed or has not run, hence the null checks on audio_ and save_.
void PuzzleGame::OnDestroy() {
    for (const auto& entity : tiles_) entity->Destroy();
    tiles_.clear();
    if (audio_) audio_->Dispose();
    audio_.reset();
    for (const auto& ref : assets_) ref->Dispose();
    assets_.clear();
    // The cast matters: with two base classes, the ISwapTarget part can have another address than
    // the object itself, and the commands' Target() gives the address of that part.
    Tech::Vesk::Client::GameCmdBus::Clear(static_cast<const ISwapTarget*>(this));
    // What the game saved reaches its files before the game is gone.
    if (save_) GameSave::Flush(kSaveWaitMS);
    for (const auto& bundle : bundles_)
        if (bundle) bundle->Unload(false);
    bundles_.clear();
}

} // namespace Game
