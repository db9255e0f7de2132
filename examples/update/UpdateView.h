#pragma once
// The update screen: the first thing the hot-update module shows. The
// start-up sequence instantiates it from the "update" bundle and hands it
// the four bundles it loaded ("SetLoadedBundles"); the screen owns them
// from then on and lets them go when it is destroyed. For now it shows its
// progress bar filling up.

#include <string>

#include "engine/Component.h"
#include "main/bootstrap/Startup.h"

namespace Game {

class UpdateView final : public Engine::Component {
public:
    /// Seconds the progress bar takes to fill.
    static constexpr float kFillSeconds = 1.0f;

    const std::string& title() const noexcept { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    /// Takes the bundles of the start-up sequence (text-rendering, "font",
    /// "ui_common_init", "update").
    void SetLoadedBundles(const Tech::Vesk::Bootstrap::LoadedBundles& bundles);
    const Tech::Vesk::Bootstrap::LoadedBundles& bundles() const noexcept { return bundles_; }
    /// Frames run since the screen started.
    int frames() const noexcept { return frames_; }
    /// 0..1, how full the progress bar is.
    float progress() const noexcept { return progress_; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::string title_;
    Tech::Vesk::Bootstrap::LoadedBundles bundles_;
    int frames_ = 0;
    float progress_ = 0.0f;
};

} // namespace Game
