#pragma once
// The enabled canvases, for the layout and the event system. Not part of
// the public interface.

#include <vector>

#include "engine/internal/ComponentSet.h"

namespace Engine {
class Canvas;
struct PointerEventData;
struct RaycastResult;
}

namespace Engine::detail {

ComponentSet<Canvas>& enabledCanvases();

/// EventSystem::RaycastAll, over the root canvas `only` when it is not null.
void RaycastCanvases(const PointerEventData& pointer, std::vector<RaycastResult>& results, const Canvas* only);

} // namespace Engine::detail
