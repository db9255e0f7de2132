#include "UpdateView.h"

#include <algorithm>

#include "engine/Font.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "lite/log/Log.h"

namespace Game {

using Tech::Vesk::Logger::Log;

// The first frames are logged, so a run shows the screen came to life.
constexpr int kLoggedFrames = 3;

void UpdateView::SetLoadedBundles(const Tech::Vesk::Bootstrap::LoadedBundles& bundles) {
    bundles_ = bundles;
    std::string names;
    for (const auto& bundle : bundles_) names += (names.empty() ? "" : ", ") + (bundle ? bundle->name() : "none");
    Log::Info("UpdateView took the bundles " + names);
}

void UpdateView::Start() {
    Log::Info("UpdateView shows \"" + title_ + "\"");
    updater_ = Tech::Vesk::Update::Updater::OfThisRun();
    // The bundles come in the start-up order: text-rendering, "font", ...
    auto font = bundles_.size() > 1 && bundles_[1] ? bundles_[1]->LoadAsset<Engine::Font>("title") : nullptr;
    if (!font) Log::Error("UpdateView finds no font \"title\" in the bundle \"font\", so it shows no text");
    screen_ = std::make_unique<UpdateScreen>(gameObject(), title_, std::move(font));
}

void UpdateView::Update() {
    ++frames_;
    // The bar moves towards the updater's fraction at most at its fill
    // speed, so the screen shows for a moment even with nothing to download,
    // and the frame the game starts on follows the clock alone. A failed
    // check ends the wait too: the installed release plays offline, and the
    // next start checks again.
    using Tech::Vesk::Update::UpdatePhase;
    const Tech::Vesk::Update::UpdateStatus* status = updater_ ? &updater_->Poll() : nullptr;
    const bool checked = !status || status->phase == UpdatePhase::Done || status->phase == UpdatePhase::Failed;
    const float target = checked ? 1.0f : status->Fraction();
    progress_ = std::min(target, progress_ + Engine::Time::deltaTime() / kFillSeconds);
    if (screen_) screen_->Show(progress_);
    if (frames_ <= kLoggedFrames) Log::Info("UpdateView frame " + std::to_string(frames_));
    if (progress_ >= 1.0f) startGame();
}

void UpdateView::startGame() {
    if (gameStarted_) return;
    gameStarted_ = true;
    auto game = Engine::GameObject::Create("Game");
    if (!game->AddComponent(kGameComponent)) {
        Log::Error(std::string("UpdateView cannot start the game: no component type \"") + kGameComponent + "\"");
        Engine::Destroy(game);
        return;
    }
    Log::Info("UpdateView starts the game");
    game->SendMessage("SetLoadedBundles", bundles_);
    bundles_.clear();  // the game's from now on
    Engine::Destroy(gameObject());
}

void UpdateView::OnDestroy() {
    for (const auto& bundle : bundles_)
        if (bundle) bundle->Unload(false);
    bundles_.clear();
    updater_.reset();
}

} // namespace Game
