#pragma once
// A UI element that the event system's raycast can hit: a rectangle
// (its scene object's RectTransform) on a canvas. Images and texts derive
// from it (engine/Image.h, engine/Text.h) and are drawn with its colour; a
// bare Graphic is an invisible hit area.

#include "engine/Color.h"
#include "engine/Component.h"

namespace Engine {

class Graphic : public Component {
public:
    /// Whether raycasts hit it (default true).
    bool raycastTarget() const noexcept { return raycastTarget_; }
    void setRaycastTarget(bool target) noexcept { raycastTarget_ = target; }
    /// Tint and alpha of what it draws (default opaque white).
    Color color() const noexcept { return color_; }
    void setColor(Color color) noexcept { color_ = color; }

protected:
    void Awake() override;

private:
    bool raycastTarget_ = true;
    Color color_;
};

} // namespace Engine
