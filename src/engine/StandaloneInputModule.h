#pragma once
// The event system's input module: once a frame it raycasts the UI for the
// mouse (where the platform has one) and for every touch, and keeps the
// topmost element under each pointer, which
// EventSystem::IsPointerOverGameObject answers from.

#include <memory>
#include <utility>
#include <vector>

#include "engine/Component.h"

namespace Engine {

class GameObject;

class StandaloneInputModule : public Component {
public:
    /// The topmost UI element under pointer `pointerId` (-1 the mouse, else
    /// a finger id) as of this frame's look; null when none.
    std::shared_ptr<GameObject> PointerEnter(int pointerId) const;

protected:
    void Update() override;

private:
    std::vector<std::pair<int, std::weak_ptr<GameObject>>> over_;
};

} // namespace Engine
