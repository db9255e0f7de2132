#pragma once
// The UI rectangle of a scene object: anchors in the parent's rectangle, a
// pivot, a position of the pivot relative to the anchors, and a size. A
// scene object has one when it was given one (GameObject::AddRectTransform);
// its Transform still carries the position the rest of the engine reads.

#include "engine/Rect.h"
#include "engine/Vectors.h"

namespace Engine {

struct RectTransform {
    Vector2 anchorMin{0.5f, 0.5f};         ///< 0..1 of the parent's rectangle
    Vector2 anchorMax{0.5f, 0.5f};         ///< 0..1 of the parent's rectangle
    Vector2 pivot{0.5f, 0.5f};             ///< 0..1 of this rectangle
    Vector2 anchoredPosition{0.0f, 0.0f};  ///< pivot relative to the anchors, pixels
    Vector2 sizeDelta{100.0f, 100.0f};     ///< size beyond the anchors' span, pixels

    /// The rectangle in local space around the pivot, for anchors that do
    /// not stretch (or a parent of `parentSize` when they do).
    Rect rect(Vector2 parentSize = {0.0f, 0.0f}) const {
        const Vector2 size{sizeDelta.x + (anchorMax.x - anchorMin.x) * parentSize.x,
                           sizeDelta.y + (anchorMax.y - anchorMin.y) * parentSize.y};
        return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    }
    bool operator==(const RectTransform&) const = default;
};

} // namespace Engine
