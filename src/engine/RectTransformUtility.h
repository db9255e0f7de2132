#pragma once
// Geometry of UI rectangles between the screen, the world and a rectangle's
// own local space. `camera` is the camera the rectangle's canvas is seen
// through (Canvas::renderCamera), null for an overlay canvas, whose world
// coordinates are the screen's pixels.

#include <array>
#include <memory>

#include "engine/Camera.h"
#include "engine/Rect.h"
#include "engine/Vectors.h"

namespace Engine {

class Canvas;
class GameObject;

class RectTransformUtility {
public:
    RectTransformUtility() = delete;

    /// The object's rectangle in its own local space, around its pivot, with
    /// stretching anchors resolved against its parents; empty for an object
    /// without a RectTransform.
    static Rect GetRect(const GameObject& object);
    /// The rectangle's corners in world space: bottom left, top left, top
    /// right, bottom right.
    static std::array<Vector3, 4> GetWorldCorners(const GameObject& object);
    /// Where a world point shows on the screen (its x and y as they are
    /// without a camera).
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
    /// The point of the rectangle's plane under screen position `screen`,
    /// in the rectangle's local space; false when the plane is seen edge-on,
    /// lies behind the camera, or the object has no extent.
    static bool ScreenPointToLocalPointInRectangle(const GameObject& object, Vector2 screen, const Camera* camera,
                                                   Vector2& local);
    /// Whether screen position `screen` falls inside the rectangle (its
    /// minimum edges included, its maximum edges not).
    static bool RectangleContainsScreenPoint(const GameObject& object, Vector2 screen, const Camera* camera);
    /// The rectangle as `canvas` draws it, in the object's local space: when
    /// the canvas's root is pixel perfect, with its corners moved to the
    /// nearest whole screen pixels; otherwise (or for a null canvas, or a
    /// rectangle seen edge-on) GetRect.
    static Rect PixelAdjustRect(const GameObject& object, const Canvas* canvas);
};

} // namespace Engine
