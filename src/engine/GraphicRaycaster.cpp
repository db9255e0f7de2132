/*
 * Looks up the Canvas on the component's own object and hands its root to the shared raycast,
 * leaving the results empty when there is none.
 */
#include "engine/GraphicRaycaster.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/internal/CanvasSet.h"

namespace Engine {

void GraphicRaycaster::Raycast(const PointerEventData& pointer, std::vector<RaycastResult>& results) const {
    results.clear();
    auto object = gameObject();
    auto canvas = object ? object->GetComponent<Canvas>() : nullptr;
    if (!canvas) return;
    detail::RaycastCanvases(pointer, results, canvas->rootCanvas().get());
}

} // namespace Engine
