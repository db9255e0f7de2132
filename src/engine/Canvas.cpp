/*
 * Lays out UI in two steps for each enabled root canvas: placeRoot sizes it and sets it in the
 * world, then layoutChildren walks down the hierarchy and turns anchors into local positions.
 * Settings that decide the placement come from the topmost canvas, found by climbing the parents,
 * so a nested canvas follows its root's mode and camera. Transforms are written only when their
 * value differs from the wanted one, so repeating the layout on an unchanged scene costs little.
 */
#include "engine/Canvas.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/RectTransformUtility.h"
#include "engine/internal/Affine.h"
#include "engine/internal/CanvasSet.h"
#include "engine/internal/Alive.h"

namespace Engine {
namespace {

Vector2 lerp(Vector2 a, Vector2 b, Vector2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }

// The layout runs every frame: it leaves what is already in place alone,
// so the world maps that transforms keep stay valid.
bool near(Vector3 a, Vector3 b) {
    // The tolerance grows with the values, since float error does too: 1e-5 up to length 1, but
    // 0.01 at length 1000.
    const float tolerance = 1e-5f * std::fmax(1.0f, std::fmax(a.magnitude(), b.magnitude()));
    return (a - b).magnitude() <= tolerance;
}

bool sameTurn(Vector3 a, Vector3 b) {
    auto wrapped = [](float d) {
        d = std::fmod(std::fabs(d), 360.0f);
        // Takes the shorter way round, so 359.9999 and 0 differ by 0.0001 and count as the same
        // turn.
        return std::fmin(d, 360.0f - d);
    };
    return wrapped(a.x - b.x) < 1e-3f && wrapped(a.y - b.y) < 1e-3f && wrapped(a.z - b.z) < 1e-3f;
}

// Pivots land at their anchors' point in the parent's rectangle, plus the
// anchored position; `rect` is `node`'s own rectangle (empty without one).
void layoutChildren(const GameObject& node, const Rect& rect) {
    for (int i = 0; i < node.childCount(); ++i) {
        const auto child = node.GetChild(i);
        Rect childRect;
        if (RectTransform* rt = child->rectTransform()) {
            const Vector2 size = rect.size();
            const Vector2 anchorMin{rect.x + rt->anchorMin.x * size.x, rect.y + rt->anchorMin.y * size.y};
            const Vector2 anchorMax{rect.x + rt->anchorMax.x * size.x, rect.y + rt->anchorMax.y * size.y};
            // The pivot picks a point between the two anchors, per axis. In a parent rectangle
            // from (-400, -300) to (400, 300), anchors 0 and 1 with pivot 0.5 give (0, 0), and
            // anchoredPosition is added to that.
            const Vector2 pivot = lerp(anchorMin, anchorMax, rt->pivot) + rt->anchoredPosition;
            Transform& tf = child->transform();
            const Vector3 local = tf.localPosition();
            // An exact comparison is enough, as unchanged input yields the same floats again; z is
            // passed back untouched.
            if (local.x != pivot.x || local.y != pivot.y) tf.setLocalPosition({pivot.x, pivot.y, local.z});
            childRect = rt->rect(size);
        }
        // A child without a RectTransform passes on an empty rectangle, so anchors below it all
        // fall on that child's own origin.
        layoutChildren(*child, childRect);
    }
}

// Sizes a root canvas to its part of the screen and places it in the world.
void placeRoot(Canvas& canvas) {
    auto object = canvas.gameObject();
    if (!object) return;
    const Rect pixels = canvas.pixelRect();
    RectTransform& rt = object->AddRectTransform();
    // With both anchors on one point the parent adds nothing to the size, so sizeDelta is the
    // whole size in pixels. These fields are rewritten on every layout, and values set by hand on
    // a root canvas are lost.
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = pixels.size();
    rt.anchoredPosition = pixels.center();

    Transform& tf = object->transform();
    const auto camera = canvas.renderCamera();
    auto cameraObject = camera ? camera->gameObject() : nullptr;
    float scale = 1.0f;
    Vector3 position{pixels.center().x, pixels.center().y, 0.0f};
    Vector3 euler{0, 0, 0};
    if (cameraObject) {
        const float distance = canvas.planeDistance();
        const float halfHeight = camera->orthographic()
                                     ? camera->orthographicSize()
                                     : distance * std::tan(camera->fieldOfView() * 0.5f * detail::kDegToRad);
        // World units per pixel at the plane: an orthographic size of 5 over 600 pixels gives 10 /
        // 600, about 0.0167. An empty rectangle keeps scale 1 rather than dividing by zero.
        scale = pixels.height > 0.0f ? 2.0f * halfHeight / pixels.height : 1.0f;
        const Transform& eye = cameraObject->transform();
        position = eye.position() + eye.forward() * distance;
        euler = eye.eulerAngles();
    }
    Vector3 parentScale{1, 1, 1};
    if (auto parent = object->parent()) parentScale = parent->transform().lossyScale();
    // Cancels the parent's scale so that the canvas ends up at the wanted world scale: under a
    // parent scaled by 2, scale 1 becomes 0.5 locally. A parent scale of 0 cannot be cancelled,
    // and the wanted scale is used as it is.
    auto divided = [scale](float by) { return by != 0.0f ? scale / by : scale; };
    const Vector3 localScale{divided(parentScale.x), divided(parentScale.y), divided(parentScale.z)};
    if (!near(tf.localScale(), localScale)) tf.setLocalScale(localScale);
    if (!sameTurn(tf.eulerAngles(), euler)) tf.setEulerAngles(euler);
    if (!near(tf.position(), position)) tf.setPosition(position);
}

} // namespace

namespace detail {

ComponentSet<Canvas>& enabledCanvases() {
    static ComponentSet<Canvas> canvases;
    return canvases;
}

} // namespace detail

void Canvas::Awake() {
    if (auto object = gameObject()) object->AddRectTransform();
}

void Canvas::OnEnable() { detail::enabledCanvases().add(this); }
void Canvas::OnDisable() { detail::enabledCanvases().remove(this); }

std::shared_ptr<Camera> Canvas::worldCamera() const {
    auto camera = worldCamera_.lock();
    // The lock can still yield a camera that has been destroyed in the engine's sense while some
    // shared pointer holds it, hence the second check.
    return detail::alive(camera) ? camera : nullptr;
}

bool Canvas::isRootCanvas() const {
    auto object = gameObject();
    for (auto p = object ? object->parent() : nullptr; p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

std::shared_ptr<Canvas> Canvas::rootCanvas() const {
    auto root = std::static_pointer_cast<Canvas>(std::const_pointer_cast<Object>(shared_from_this()));
    auto object = gameObject();
    for (auto p = object ? object->parent() : nullptr; p; p = p->parent())
        if (auto canvas = p->GetComponent<Canvas>()) root = canvas;
    return root;
}

std::shared_ptr<Camera> Canvas::renderCamera() const {
    auto root = rootCanvas();
    // Mode and camera are both read from the root, so those set on a nested canvas have no effect
    // here.
    return root->renderMode_ == RenderMode::ScreenSpaceCamera ? root->worldCamera() : nullptr;
}

Rect Canvas::pixelRect() const {
    if (auto camera = renderCamera()) return camera->pixelRect();
    return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::ForceUpdateCanvases() {
    for (Canvas* canvas : detail::enabledCanvases().items()) {
        // Nested canvases are skipped because layoutChildren reaches them from their root.
        if (!canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
        placeRoot(*canvas);
        auto object = canvas->gameObject();
        // Must follow placeRoot, which sets the size that the children are laid out in.
        layoutChildren(*object, RectTransformUtility::GetRect(*object));
    }
}

} // namespace Engine
