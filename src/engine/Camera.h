#pragma once
// Cameras. The stand-in knows which layers a camera sees; projections and
// screen conversions come with the input and rendering work.

#include <memory>

#include "engine/Component.h"

namespace Engine {

class Camera : public Component {
public:
    /// The first live camera, in creation order, that is active and enabled;
    /// null when there is none.
    static std::shared_ptr<Camera> main();

    /// Bit n set: the camera sees layer n (default every layer).
    int cullingMask() const noexcept { return cullingMask_; }
    void setCullingMask(int mask) noexcept { cullingMask_ = mask; }
    /// Draw order among cameras, lower first (default 0).
    float depth() const noexcept { return depth_; }
    void setDepth(float depth) noexcept { depth_ = depth; }

private:
    int cullingMask_ = -1;
    float depth_ = 0.0f;
};

} // namespace Engine
