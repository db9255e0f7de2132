#include "UpdateScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Font.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/TextAnchor.h"

namespace Game {

namespace {

// The UI is laid out for a screen 1920 pixels high and scaled to the real
// one, as the camera scales the sprites: 100 pixels a unit at that height.
constexpr float kLayoutHeight = 1920.0f;

std::shared_ptr<Engine::Text> addText(const std::shared_ptr<Engine::GameObject>& canvas, const char* name,
                                      const std::shared_ptr<Engine::Font>& font, float y, int size) {
    const float k = static_cast<float>(Engine::Screen::height()) / kLayoutHeight;
    auto go = Engine::GameObject::Create(name);
    go->SetParent(canvas, false);
    auto& rect = go->AddRectTransform();
    rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
    rect.anchoredPosition = {0, y * k};
    rect.sizeDelta = {1000 * k, 1.6f * static_cast<float>(size) * k};
    auto text = go->AddComponent<Engine::Text>();
    if (!text) return nullptr;
    text->setFont(font);
    text->setFontSize(std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * k))));
    text->setAlignment(Engine::TextAnchor::MiddleCenter);
    return text;
}

} // namespace

UpdateScreen::UpdateScreen(const std::shared_ptr<Engine::GameObject>& view, const std::string& title,
                           std::shared_ptr<Engine::Font> font) {
    if (!view) return;
    bar_ = view->FindChild("ProgressBar");

    auto eye = Engine::GameObject::Create("UpdateCamera");
    eye->SetParent(view, false);
    eye->transform().setLocalPosition({0, 0, -10});
    if (auto camera = eye->AddComponent<Engine::Camera>()) {
        camera->setOrthographic(true);
        camera->setOrthographicSize(kHalfHeight);
        camera->setBackgroundColor(Engine::Color(0.05f, 0.06f, 0.12f, 1));
    }
    if (!font) return;

    auto canvas = Engine::GameObject::Create("UpdateCanvas");
    canvas->SetParent(view, false);
    canvas->AddComponent<Engine::Canvas>();
    // The bar sits 6 units (600 layout pixels) below the centre: the title
    // well above it, the per cent just below.
    if (auto text = addText(canvas, "Title", font, 150, 72)) text->setText(title);
    percent_ = addText(canvas, "Percent", font, -690, 48);
    Show(0);
}

void UpdateScreen::Show(float progress) {
    progress = std::clamp(progress, 0.0f, 1.0f);
    if (auto bar = bar_.lock()) {
        auto scale = bar->transform().localScale();
        scale.x = progress;
        bar->transform().setLocalScale(scale);
    }
    // Rounded, so sums of frame times just short of a step still show it;
    // but "100%" only once the bar is full.
    const int percent = std::min(static_cast<int>(std::lround(progress * 100.0f)), progress < 1.0f ? 99 : 100);
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    if (auto text = percent_.lock()) text->setText(std::to_string(percent) + "%");
}

} // namespace Game
