#pragma once
// A UI element that the event system's raycast can hit: a rectangle
// (its scene object's RectTransform) on a canvas. Images and texts derive
// from it; a bare Graphic is an invisible hit area.

#include "engine/Component.h"

namespace Engine {

class Graphic : public Component {
public:
    /// Whether raycasts hit it (default true).
    bool raycastTarget() const noexcept { return raycastTarget_; }
    void setRaycastTarget(bool target) noexcept { raycastTarget_ = target; }

protected:
    void Awake() override;

private:
    bool raycastTarget_ = true;
};

} // namespace Engine
