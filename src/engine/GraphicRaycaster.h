#pragma once
// Raycasts against the UI elements of one canvas: the event system's
// raycast (engine/EventSystem.h) narrowed to the root canvas of this
// component's object.

#include <vector>

#include "engine/Component.h"
#include "engine/EventSystem.h"

namespace Engine {

class GraphicRaycaster : public Component {
public:
    /// Replaces `results` with the elements of this raycaster's root canvas
    /// under the pointer, topmost first; none when the object has no canvas.
    void Raycast(const PointerEventData& pointer, std::vector<RaycastResult>& results) const;
};

} // namespace Engine
