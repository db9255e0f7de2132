/*
 * Maps UI rectangles and points between local, world and screen space, without state of its own.
 * GetRect supplies the local rectangle that the corner, hit and snapping queries start from, and
 * the object's world transform carries it outwards. ScreenPointToLocalPointInRectangle goes the
 * other way and serves both the hit test and the pixel snapping.
 */
#include "engine/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/internal/Affine.h"

namespace Engine {

// Recurses upwards until a parent has no RectTransform, which counts as size 0. With a parent 200
// wide, anchors 0 to 1, sizeDelta.x -20 and pivot 0.5, the width is 180 and x is -90.
Rect RectTransformUtility::GetRect(const GameObject& object) {
    const RectTransform* rt = object.rectTransform();
    if (!rt) return {};
    const auto parent = object.parent();
    return rt->rect(parent && parent->rectTransform() ? GetRect(*parent).size() : Vector2{0, 0});
}

std::array<Vector3, 4> RectTransformUtility::GetWorldCorners(const GameObject& object) {
    const Rect r = GetRect(object);
    const detail::Affine world = detail::worldOf(object);
    return {world.apply({r.xMin(), r.yMin(), 0}), world.apply({r.xMin(), r.yMax(), 0}),
            world.apply({r.xMax(), r.yMax(), 0}), world.apply({r.xMax(), r.yMin(), 0})};
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
    if (!camera) return {world.x, world.y};
    const Vector3 screen = camera->WorldToScreenPoint(world);
    return {screen.x, screen.y};
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const GameObject& object, Vector2 screen,
                                                              const Camera* camera, Vector2& local) {
    // Overlay canvases live at the screen's own coordinates: look straight
    // along +Z through the pixel, from either side of the plane.
    const Ray ray = camera ? camera->ScreenPointToRay(screen) : Ray{{screen.x, screen.y, 0.0f}, {0, 0, 1}};
    const detail::Affine world = detail::worldOf(object);
    // The first two columns are the object's local x and y axes in world space, so their cross
    // product is the plane's normal, with a length that grows with the scale.
    const Vector3 normal = Vector3::Cross(world.column(0), world.column(1));
    // Scaling the threshold by the normal's length keeps the test independent of the object's
    // size; a zero x or y scale gives 0 <= 0 and is refused too.
    const float facing = Vector3::Dot(ray.direction, normal);
    // Seen edge-on (within a millionth of a right angle): no single point.
    if (std::fabs(facing) <= 1e-6f * normal.magnitude()) return false;
    const float t = Vector3::Dot(world.t - ray.origin, normal) / facing;
    // Without a camera a negative t is accepted, since the ray starts at z 0 and the plane may lie
    // on either side.
    if (camera && t < 0.0f) return false;
    detail::Affine toLocal;
    if (!world.inverse(toLocal)) return false;
    const Vector3 p = toLocal.apply(ray.GetPoint(t));
    local = {p.x, p.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const GameObject& object, Vector2 screen,
                                                        const Camera* camera) {
    Vector2 local;
    // The order matters: `local` is set only once the conversion has succeeded.
    return object.rectTransform() && ScreenPointToLocalPointInRectangle(object, screen, camera, local) &&
           GetRect(object).Contains(local);
}

Rect RectTransformUtility::PixelAdjustRect(const GameObject& object, const Canvas* canvas) {
    const Rect r = GetRect(object);
    if (!canvas || !canvas->rootCanvas()->pixelPerfect()) return r;
    const auto camera = canvas->renderCamera();
    const detail::Affine world = detail::worldOf(object);
    // Rounds one corner on the screen and brings it back. For an unscaled overlay object at x
    // 100.3, a left edge at -50 shows at 50.3, rounds to 50 and returns as -50.3.
    auto snapped = [&](float x, float y, Vector2& local) {
        const Vector2 screen = WorldToScreenPoint(camera.get(), world.apply({x, y, 0}));
        return ScreenPointToLocalPointInRectangle(object, {std::round(screen.x), std::round(screen.y)}, camera.get(),
                                                  local);
    };
    Vector2 a, b;
    if (!snapped(r.xMin(), r.yMin(), a) || !snapped(r.xMax(), r.yMax(), b)) return r;
    // Keeps the size non-negative whichever corner ends up lower; edges that round to the same
    // pixel give size 0.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

} // namespace Engine
