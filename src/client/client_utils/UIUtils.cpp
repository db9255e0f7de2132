/*
 * Converts points and rectangles between screen, element and canvas, and answers pointer and
 * colour questions for UI code. Screen points go through the engine's screen-to-local conversion,
 * while walkToCanvas adds or subtracts positions along the parent chain. The recursive canvas
 * rectangle unites the rectangles of an element and its active descendants. Null or destroyed
 * objects give a neutral result or the position unchanged, whereas HexToColor throws on text it
 * cannot read.
 */
#include "client/client_utils/UIUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "client/core/IsAlive.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Input.h"
#include "engine/RectTransformUtility.h"

namespace Tech::Vesk::Client::Utils {

using Engine::RectTransformUtility;

namespace {

bool screenToLocal(const Engine::GameObject& object, Vector2 screen, const Engine::Camera* camera, Vector2& local) {
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(object, screen, camera, local);
}

} // namespace

// Shifts the element's rectangle into canvas coordinates by locating one common point, the screen
// origin, in both spaces. If that origin lies at x = -300 seen from the element and at -400 seen
// from the canvas, a rectangle at x = -50 moves to -50 + 300 - 400 = -150. Width and height stay
// as PixelAdjustRect gave them.
Engine::Rect UIUtils::canvasRectOf(const Engine::Canvas& canvas, const Engine::GameObject& t) {
    Engine::Rect rect = RectTransformUtility::PixelAdjustRect(t, &canvas);
    auto canvasObject = canvas.gameObject();
    if (!canvasObject) return rect;
    const auto camera = canvasObject->GetComponent<Engine::Camera>();
    Vector2 originInT, originInCanvas;
    if (screenToLocal(t, {0, 0}, camera.get(), originInT)) rect.x -= originInT.x, rect.y -= originInT.y;
    if (screenToLocal(*canvasObject, {0, 0}, camera.get(), originInCanvas))
        rect.x += originInCanvas.x, rect.y += originInCanvas.y;
    return rect;
}

void UIUtils::addCanvasRect(const Engine::Canvas& canvas, const Engine::GameObject& node, Engine::Rect& into) {
    const Engine::Rect r = canvasRectOf(canvas, node);
    // Zero width and height stand for nothing gathered yet. Uniting with that start value would
    // stretch the result to the point (0, 0), so the first rectangle replaces it; a first node of
    // zero size is likewise replaced by the next.
    if (into.width == 0 && into.height == 0) {
        into = r;
    } else {
        const float x0 = std::min(into.xMin(), r.xMin()), y0 = std::min(into.yMin(), r.yMin());
        const float x1 = std::max(into.xMax(), r.xMax()), y1 = std::max(into.yMax(), r.yMax());
        into = {x0, y0, x1 - x0, y1 - y0};
    }
    // An inactive child is left out with everything beneath it, while the node the walk starts
    // from counts whether it is active or not.
    for (int i = 0; i < node.childCount(); ++i)
        if (auto child = node.GetChild(i); child->activeSelf()) addCanvasRect(canvas, *child, into);
}

Engine::Rect UIUtils::GetCanvasRect(const std::shared_ptr<Engine::Canvas>& canvas, const GO& t, bool recursive) {
    if (!IsAlive(canvas) || !IsAlive(t)) return {};
    if (!recursive) return canvasRectOf(*canvas, *t);
    Engine::Rect rect;
    addCanvasRect(*canvas, *t, rect);
    return rect;
}

Engine::Rect UIUtils::GetCanvasRect(const std::shared_ptr<Engine::Canvas>& canvas) {
    if (!IsAlive(canvas)) return {};
    auto object = canvas->gameObject();
    return object ? RectTransformUtility::PixelAdjustRect(*object, canvas.get()) : Engine::Rect{};
}

Vector2 UIUtils::GetMouseCanvasPos(const std::shared_ptr<Engine::Canvas>& canvas) {
    const Vector3 mouse = Engine::Input::mousePosition();
    return ScreenPosToUIPos(canvas, {mouse.x, mouse.y});
}

Vector2 UIUtils::ScreenPosToUIPos(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 pos, const GO& t) {
    if (!IsAlive(canvas) || !IsAlive(t)) return {0, 0};
    Vector2 local;
    return screenToLocal(*t, pos, canvas->worldCamera().get(), local) ? local : Vector2{0, 0};
}

Vector2 UIUtils::ScreenPosToUIPos(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 pos) {
    if (!IsAlive(canvas)) return {0, 0};
    // A canvas without an object needs no check here: the overload tests its target and gives (0,
    // 0).
    return ScreenPosToUIPos(canvas, pos, canvas->gameObject());
}

// `sign` is 1 to add the offsets and -1 to take the same ones away, so the two public functions
// undo each other, up to rounding, as long as nothing moves in between.
Vector2 UIUtils::walkToCanvas(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 pos, const GO& t, float sign) {
    if (!IsAlive(canvas)) return pos;
    const auto canvasObject = canvas->gameObject();
    if (!canvasObject) return pos;
    const Vector3 scale = canvasObject->transform().localScale();
    // The canvas object itself adds nothing. The walk also ends at the first parent without a UI
    // rectangle, so an element outside this canvas does not loop on.
    for (auto node = t; node && node != canvasObject;) {
        const Vector3 world = node->transform().position();
        pos.x += sign * world.x / scale.x;
        pos.y += sign * world.y / scale.y;
        auto parent = node->parent();
        node = parent && parent->rectTransform() ? parent : nullptr;
    }
    return pos;
}

Vector2 UIUtils::LocalToCanvasPos(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 pos, const GO& t) {
    return walkToCanvas(canvas, pos, t, 1.0f);
}

Vector2 UIUtils::CanvasToLocalPos(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 pos, const GO& t) {
    return walkToCanvas(canvas, pos, t, -1.0f);
}

std::shared_ptr<Engine::Canvas> UIUtils::GetRootCanvas(const GO& go) {
    if (!IsAlive(go)) return nullptr;
    if (auto own = go->GetComponent<Engine::Canvas>(); own && own->isRootCanvas()) return own;
    // Nested canvases are passed over: only one that reports itself as a root ends the climb.
    for (auto node = go; node; node = node->parent())
        if (auto canvas = node->GetComponent<Engine::Canvas>(); canvas && canvas->isRootCanvas()) return canvas;
    return nullptr;
}

float UIUtils::ScreenPixels2Cm(float value) {
    const float dpi = Engine::Screen::dpi();
    // The test keeps a density of 0 from becoming a division by zero. At 150 dpi, 300 pixels give
    // 300 * 2.54 / 150 = 5.08 cm.
    return dpi > 0 ? value * 2.54f / dpi : 0.0f;
}

bool UIUtils::IsPointerOverUIObject(Vector2 pos) {
    auto system = Engine::EventSystem::current();
    if (!system) return false;
    std::vector<Engine::RaycastResult> results;
    system->RaycastAll({-1, pos}, results);
    return !results.empty();
}

bool UIUtils::IsPointerOverUIObject(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 screenPosition) {
    if (!IsAlive(canvas) || !Engine::EventSystem::current()) return false;
    auto object = canvas->gameObject();
    auto raycaster = object ? object->GetComponent<Engine::GraphicRaycaster>() : nullptr;
    if (!raycaster) return false;
    std::vector<Engine::RaycastResult> results;
    // Asks this canvas's own raycaster, where the other overload has the event system ask for all
    // of them, so hits that other raycasters would report do not count.
    raycaster->Raycast({-1, screenPosition}, results);
    return !results.empty();
}

std::string UIUtils::ColorToHex(const Engine::Color& color) {
    auto byte = [](float channel) {
        const float v = std::rint(channel * 255.0f);  // halves to the even integer
        // The limits are applied before the cast, because converting a float that int cannot hold
        // is undefined, and NaN is replaced first because clamp would let it through. A channel of
        // 1.2 gives 306, then 255, written FF; 0.5 gives 127.5, rounded to 128, written 80.
        return static_cast<int>(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 255.0f));
    };
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", byte(color.r), byte(color.g), byte(color.b), byte(color.a));
}

Engine::Color UIUtils::HexToColor(std::string_view hex) {
    auto digit = [&](size_t i) {
        // An index past the end reads as a zero character, which none of the ranges accepts, so
        // text that is too short throws the same error as a wrong character. A leading '#' is
        // refused too.
        const char c = i < hex.size() ? hex[i] : '\0';
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("HexToColor needs eight hexadecimal digits RRGGBBAA, not \"" + std::string(hex) + "\"");
    };
    // "80" gives 8 * 16 + 0 = 128 and 128 / 255 is about 0.502, so a colour that went through
    // ColorToHex comes back only to the nearest of 256 steps.
    auto channel = [&](size_t at) { return static_cast<float>(digit(at) * 16 + digit(at + 1)) / 255.0f; };
    return {channel(0), channel(2), channel(4), channel(6)};
}

} // namespace Tech::Vesk::Client::Utils
