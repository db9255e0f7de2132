#pragma once
// The software renderer's scene pass: the sprite renderers of the scene
// drawn into a render target through a view. Cameras render through it;
// tests and tools may call it with a view of their own. Main thread only.
//
// Draw order: sorting layer (its position among the sorting layers), then
// order in the layer, then distance along the view (farther first), then
// creation order. A sprite renderer is drawn when it is active and enabled,
// its object's layer is in the culling mask, and it has a live sprite over
// a live texture. Each sprite covers its rectangle around its pivot, one
// world unit per pixelsPerUnit texels, flipped about the pivot by flipX and
// flipY, tinted and blended by its colour (engine/internal/Raster.h has the
// exact colour arithmetic). Sprites that reach behind the eye (W <= 0 at a
// corner) or that the view sees edge-on are skipped.

#include <memory>

#include "engine/RenderTexture.h"
#include "engine/Vectors.h"

namespace Engine {

/// Maps world points to the pixels of a render target. For a world point
/// p, (X, Y, Z, W) = m · (p.x, p.y, p.z, 1): the point lands at pixel
/// (X / W, Y / W), x to the right and y up from the target's bottom-left
/// corner; Z is its distance along the view (larger is farther); W > 0 in
/// front of the eye (1 everywhere for an orthographic view).
struct PixelProjection {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    /// Row `row` applied to (p, 1).
    double Row(int row, Vector3 p) const {
        return m[row][0] * p.x + m[row][1] * p.y + m[row][2] * p.z + m[row][3];
    }
};

/// What the last scene pass did.
struct RenderStats {
    int spritesDrawn = 0;   ///< sprite renderers that reached the rasteriser
    int spritesSkipped = 0; ///< candidates left out: behind the eye, edge-on or outside the target
};

/// Static facade over the scene pass.
class Rendering {
public:
    /// Draws the scene's sprite renderers whose layers are in `cullingMask`
    /// into `target` (null: the screen) through `view`, over what the
    /// target holds.
    static void DrawSprites(const std::shared_ptr<RenderTexture>& target, const PixelProjection& view,
                            int cullingMask = -1);
    /// Fills `target` (null: the screen) with `color`.
    static void Clear(const std::shared_ptr<RenderTexture>& target, Color color);
    /// Counts of the last DrawSprites.
    static RenderStats lastStats();
};

} // namespace Engine
