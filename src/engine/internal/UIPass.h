#pragma once
// Drawing the UI elements of a canvas. Not part of the public interface.

#include "engine/Rendering.h"
#include "engine/internal/Raster.h"

namespace Engine {
class Camera;
class Canvas;
}

namespace Engine::detail {

/// Draws the Images and Texts of the root canvas `canvas` into `surface`
/// through `view` within `clip`; `camera` is the camera the canvas is seen
/// through (null for an overlay).
void DrawCanvas(const Canvas& canvas, const Surface& surface, const PixelProjection& view, const PixelBounds& clip,
                const Camera* camera);

} // namespace Engine::detail
