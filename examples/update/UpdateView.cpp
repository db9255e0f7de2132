/*
 * Advances a progress bar by frame time and keeps the start-up bundles until the component is
 * destroyed.
 */
#include "UpdateView.h"

#include <algorithm>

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
    // A null bundle is accepted and logged as "none".
    for (const auto& bundle : bundles_) names += (names.empty() ? "" : ", ") + (bundle ? bundle->name() : "none");
    Log::Info("UpdateView took the bundles " + names);
}

void UpdateView::Start() { Log::Info("UpdateView shows \"" + title_ + "\""); }

void UpdateView::Update() {
    ++frames_;
    // A frame of 0.25 seconds adds 0.25 / 1.0, a quarter of the bar; the cap holds it at full.
    progress_ = std::min(1.0f, progress_ + Engine::Time::deltaTime() / kFillSeconds);
    // Looked up anew each frame; without the child, progress still advances unseen.
    if (auto bar = gameObject() ? gameObject()->FindChild("ProgressBar") : nullptr) {
        auto scale = bar->transform().localScale();
        scale.x = progress_;
        bar->transform().setLocalScale(scale);
    }
    if (frames_ <= kLoggedFrames) Log::Info("UpdateView frame " + std::to_string(frames_));
}

void UpdateView::OnDestroy() {
    for (const auto& bundle : bundles_)
        if (bundle) bundle->Unload(false);
    bundles_.clear();
}

} // namespace Game
