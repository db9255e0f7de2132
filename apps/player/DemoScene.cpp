/*
 * Builds a small scene through the engine's object API: an orthographic camera, a seven by seven
 * board, a circling piece and a banner sized to the screen width. BuildDemoScene wraps buildScene,
 * which settles the font before it creates a game object, so an unreadable font leaves no
 * half-built scene behind. The helpers tile, sprite and uiRect make the parts, and made() turns a
 * null part into an exception that comes back to the caller as an error text. Once built, the
 * scene moves by itself: Glide and FrameCounter do their work in Update.
 */
#include "DemoScene.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "client/client_utils/ImageUtils.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"

namespace Tech::Vesk::PlayerApp {
namespace {

using Engine::Color;
using Engine::Color32;

// The objects of a scene just made are never null; say so loudly if one is.
template <class T>
T& made(const std::shared_ptr<T>& p) {
    // The exception unwinds buildScene and is caught in BuildDemoScene, which hands its text to
    // the caller.
    if (!p) throw std::logic_error("a part of the demo scene could not be made");
    return *p;
}

// A rounded tile of `size` texels: `color` at the top fading darker to the
// bottom, a soft edge, clear corners.
std::shared_ptr<Engine::Texture2D> tile(int size, Color32 color) {
    auto texture = Engine::Texture2D::Create(size, size, Engine::TextureFormat::RGBA32, false, "tile");
    // The shape ends 2 texels inside the texture. For size 128, half is 64, radius 23.04 and the
    // arc centres lie 38.96 from the middle. On the middle row, x = 1 gives alpha 0 and x = 2
    // gives alpha 1.
    const float half = size / 2.0f, radius = size * 0.18f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance outside the rounded square, in texels.
            const float dx = std::max(std::fabs(x + 0.5f - half) - (half - radius - 2), 0.0f);
            const float dy = std::max(std::fabs(y + 0.5f - half) - (half - radius - 2), 0.0f);
            // hypot rounds the corners: where dx or dy is 0 the edge is straight, and where both
            // are positive it is an arc round the inner corner. The 0.5 centres the one-texel ramp
            // on the edge.
            const float alpha = std::clamp(radius - std::hypot(dx, dy) + 0.5f, 0.0f, 1.0f);
            // Runs from 0.7 in row 0 to almost 1 in the last row. The product with 0.3f comes
            // first, so the division is done in float.
            const float shade = 0.7f + 0.3f * y / size;
            texture->SetPixel(x, y, {uint8_t(color.r * shade), uint8_t(color.g * shade), uint8_t(color.b * shade),
                                     uint8_t(alpha * 255.0f + 0.5f)});
        }
    texture->Apply();
    return texture;
}

// Makes an object with a sprite at a local position. A higher `order` draws over a lower one,
// which is what puts the piece above the tiles although both have z 0.
std::shared_ptr<Engine::SpriteRenderer> sprite(const char* name, const std::shared_ptr<Engine::Texture2D>& texture,
                                               Engine::Vector3 at, int order) {
    auto go = Engine::GameObject::Create(name);
    go->transform().setLocalPosition(at);
    auto renderer = go->AddComponent<Engine::SpriteRenderer>();
    made(renderer).setSprite(Client::Utils::ImageUtils::TextureToSprite(texture));
    renderer->setSortingOrder(order);
    return renderer;
}

// Moves its object round a circle, a turn every four seconds.
class Glide : public Engine::Component {
public:
    Engine::Vector3 centre;
    float radius = 1.0f;

protected:
    void Update() override {
        // Computed in double and narrowed last. At 1 s the angle is a quarter turn, so with centre
        // (0, -0.5) and radius 2.8 the object stands at (0, 2.3).
        const auto a = static_cast<float>(Engine::Time::time() * 6.283185307179586 / 4.0);
        if (auto go = gameObject()) go->transform().setLocalPosition({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0});
    }
};

// Shows the frame number in its object's Text.
class FrameCounter : public Engine::Component {
protected:
    void Update() override {
        auto go = gameObject();
        // The Text is looked up each frame rather than kept, so an object without one is passed
        // over.
        if (auto text = go ? go->GetComponent<Engine::Text>() : nullptr)
            text->setText("Frame " + std::to_string(Engine::Time::frameCount()));
    }
};

std::shared_ptr<Engine::GameObject> uiRect(const std::shared_ptr<Engine::GameObject>& parent, const char* name,
                                           Engine::Vector2 anchor, Engine::Vector2 at, Engine::Vector2 size) {
    auto go = Engine::GameObject::Create(name);
    go->SetParent(parent, false);
    auto& rt = go->AddRectTransform();
    // With both anchors on one point the rectangle does not stretch with its parent, and sizeDelta
    // is its whole size.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = at;
    rt.sizeDelta = size;
    return go;
}

bool buildScene(const std::filesystem::path& fontFile, std::string& error) {
    std::shared_ptr<Engine::Font> font;
    if (!fontFile.empty()) {
        std::ifstream in(fontFile, std::ios::binary);
        if (!in) {
            error = "cannot open the font '" + fontFile.string() + "'";
            return false;
        }
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The font is named after the file without its extension: "fonts/DejaVuSans.ttf" gives
        // "DejaVuSans".
        font = Engine::Font::Create(fontFile.stem().string(), std::move(bytes));
        if (!font->isReadable()) {
            error = "'" + fontFile.string() + "' is not a TrueType or OpenType font that can be read";
            return false;
        }
    }

    // The world's origin in the middle of the screen; the board, 10.8 units
    // wide, fills the width (100 pixels a unit on the default screen).
    const float width = static_cast<float>(Engine::Screen::width()), height = static_cast<float>(Engine::Screen::height());
    auto eye = Engine::GameObject::Create("Main Camera");
    eye->transform().setLocalPosition({0, 0, -10});
    auto& camera = made(eye->AddComponent<Engine::Camera>());
    camera.setOrthographic(true);
    // The size is half the visible height in units. A screen 1080x1920 gets 9.6 from both terms.
    // Below 1080 pixels of width the second term wins and keeps 10.8 units in view: 720x1920 gives
    // 14.4. Above it the first term keeps 100 pixels a unit.
    camera.setOrthographicSize(std::max(height / 200.0f, 10.8f * height / width / 2.0f));
    camera.setBackgroundColor(Color(0.09f, 0.11f, 0.18f, 1));

    const Color32 palette[] = {{232, 93, 117, 255}, {246, 189, 96, 255}, {132, 204, 140, 255},
                               {94, 172, 226, 255}, {178, 132, 218, 255}};
    std::vector<std::shared_ptr<Engine::Texture2D>> tiles;
    for (const Color32& c : palette) tiles.push_back(tile(128, c));
    constexpr int kSide = 7;
    for (int row = 0; row < kSide; ++row)
        for (int col = 0; col < kSide; ++col) {
            // Centres the grid on (0, -0.5): columns run from x = -4.2 to 4.2 and rows from y =
            // -4.7 to 3.7.
            const float x = (col - (kSide - 1) / 2.0f) * 1.4f, y = (row - (kSide - 1) / 2.0f) * 1.4f - 0.5f;
            // One step along a row moves the colour index by 2 and one step up a column by 3,
            // modulo 5, so tiles side by side never share a colour.
            sprite("tile", tiles[static_cast<size_t>((row * 3 + col * 2) % 5)], {x, y, 0}, 0);
        }
    auto& piece = made(sprite("piece", tile(160, {255, 255, 255, 255}), {0, 0, 0}, 1));
    piece.setColor(Color(1, 1, 1, 0.8f));
    auto& glide = made(made(piece.gameObject()).AddComponent<Glide>());
    // The circle is centred on the board's middle tile, and its radius is two tile steps of 1.4.
    glide.centre = {0, -0.5f, 0};
    glide.radius = 2.8f;

    auto canvasObject = Engine::GameObject::Create("Canvas");
    made(canvasObject->AddComponent<Engine::Canvas>());
    const float k = width / 1080.0f;  // the UI is laid out for a screen 1080 pixels wide
    auto banner = uiRect(canvasObject, "banner", {0.5f, 1}, {0, -150 * k}, {900 * k, 200 * k});
    made(banner->AddComponent<Engine::Image>()).setColor(Color(0, 0, 0, 0.35f));
    // Without a font the banner is still drawn, just with no title and no counter.
    if (font) {
        auto title = uiRect(banner, "title", {0.5f, 0.5f}, {0, 10 * k}, {880 * k, 150 * k});
        auto& text = made(title->AddComponent<Engine::Text>());
        text.setFont(font);
        text.setFontSize(static_cast<int>(110 * k));
        text.setAlignment(Engine::TextAnchor::MiddleCenter);
        text.setText("Vesk");
        auto counter = uiRect(canvasObject, "frame", {0.5f, 0}, {0, 120 * k}, {900 * k, 80 * k});
        auto& count = made(counter->AddComponent<Engine::Text>());
        count.setFont(font);
        count.setFontSize(static_cast<int>(54 * k));
        count.setAlignment(Engine::TextAnchor::MiddleCenter);
        count.setColor(Color(0.85f, 0.9f, 1, 1));
        // Sits on the same object as the Text, because FrameCounter looks for the Text on its own
        // object.
        made(counter->AddComponent<FrameCounter>());
    }
    return true;
}

} // namespace

// Keeps standard exceptions from leaving the function: the caller sees false and a text, whether
// the font was refused or a part could not be made.
bool BuildDemoScene(const std::filesystem::path& fontFile, std::string& error) {
    try {
        return buildScene(fontFile, error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

} // namespace Tech::Vesk::PlayerApp
