#pragma once
// The part of a UI element that hands it to the renderer: it carries the
// alpha the element is drawn with, times its Graphic colour's alpha. Images
// and texts add one to their object when they wake.

#include "engine/Component.h"

namespace Engine {

class CanvasRenderer : public Component {
public:
    /// 0..1 (default 1).
    float alpha() const noexcept { return alpha_; }
    void setAlpha(float alpha) noexcept { alpha_ = alpha; }

private:
    float alpha_ = 1.0f;
};

} // namespace Engine
