#pragma once
// The enabled canvases, for the layout and the event system. Not part of
// the public interface.

#include "engine/internal/ComponentSet.h"

namespace Engine {
class Canvas;
}

namespace Engine::detail {

ComponentSet<Canvas>& enabledCanvases();

} // namespace Engine::detail
