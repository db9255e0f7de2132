#pragma once
// A textured rectangle in the plane z = 0 of an object's local space, made
// ready for the rasteriser through a view: the one way sprites, UI images
// and texts reach it. Not part of the public interface.

#include "engine/Rendering.h"
#include "engine/internal/Affine.h"
#include "engine/internal/Raster.h"

namespace Engine::detail {

struct PlaneQuad {
    Affine world;                            ///< local -> world
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;   ///< the rectangle in local units
    TexelSource source;
    int rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0;  ///< the texels it shows
    bool flipX = false;  ///< texel columns run from x1 to x0
    bool flipY = false;  ///< texel rows run from y1 to y0
    Color32 tint{255, 255, 255, 255};
    FilterMode filter = FilterMode::Bilinear;
};

/// Fills `out` to draw `quad` through `view` within `clip`; false when it
/// cannot be drawn: a corner nearer than the near distance (or not in front
/// of the eye), every corner beyond the far distance, seen edge-on, or
/// outside `clip`.
bool BuildQuad(const PlaneQuad& quad, const PixelProjection& view, const PixelBounds& clip, QuadDraw& out);

} // namespace Engine::detail
