#pragma once
// The software renderer's passes: sprite renderers drawn into a render
// target through a view, cameras rendering their part of a target, and the
// screen composed of every camera and the overlay canvases. Cameras render
// through it; tests and tools may call DrawSprites with a view of their
// own. Main thread only.
//
// Sprites. Draw order: sorting layer (its position among the sorting
// layers), then order in the layer, then distance (farther first: along the
// view for DrawSprites, by the camera's transparency sort for a camera),
// then creation order. A sprite renderer is drawn when it is active and
// enabled, its object's layer is in the culling mask, and it has a live
// sprite over a live texture. Each sprite covers its rectangle around its
// pivot, one world unit per pixelsPerUnit texels, flipped about the pivot
// by flipX and flipY, tinted and blended by its colour (the exact colour
// arithmetic is in engine/internal/Raster.h). Sprites that reach nearer
// than the near distance (or behind the eye), lie wholly beyond the far
// distance, or are seen edge-on are skipped.
//
// UI. Canvases are drawn in the order engine/Canvas.h gives: camera
// canvases by their camera after its sprites, overlay canvases over the
// whole screen after every camera. In a canvas, Images and Texts that are
// active and enabled (and on a layer the camera sees) are drawn in
// hierarchy order, later ones above, in their Graphic colour times their
// CanvasRenderer's alpha.

#include <limits>
#include <memory>

#include "engine/Color.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"
#include "engine/Vectors.h"

namespace Engine {

class Camera;

/// Maps world points to the pixels of a render target. For a world point
/// p, (X, Y, Z, W) = m · (p.x, p.y, p.z, 1): the point lands at pixel
/// (X / W, Y / W), x to the right and y up from the target's bottom-left
/// corner; Z is its distance along the view (larger is farther); W > 0 in
/// front of the eye (1 everywhere for an orthographic view).
struct PixelProjection {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    /// Distances (Z) of the near and far planes (default: no limit).
    double nearDistance = -std::numeric_limits<double>::infinity();
    double farDistance = std::numeric_limits<double>::infinity();

    /// Row `row` applied to (p, 1).
    double Row(int row, Vector3 p) const {
        return m[row][0] * p.x + m[row][1] * p.y + m[row][2] * p.z + m[row][3];
    }
    /// The view of `camera` onto the pixels `pixelRect` of a target.
    static PixelProjection Of(const Camera& camera, const Rect& pixelRect);
};

/// What the last sprite pass did.
struct RenderStats {
    int spritesDrawn = 0;   ///< sprite renderers that reached the rasteriser
    int spritesSkipped = 0; ///< candidates left out: near, far, edge-on or outside the target
};

/// Static facade over the passes.
class Rendering {
public:
    /// Draws the scene's sprite renderers whose layers are in `cullingMask`
    /// into `target` (null: the screen) through `view`, over what the
    /// target holds.
    static void DrawSprites(const std::shared_ptr<RenderTexture>& target, const PixelProjection& view,
                            int cullingMask = -1);
    /// Fills `target` (null: the screen) with `color`.
    static void Clear(const std::shared_ptr<RenderTexture>& target, Color color);
    /// Composes the screen: opaque black, then every active and enabled
    /// camera without a target texture by depth (lower first, then in
    /// creation order), then the overlay canvases.
    static void RenderScreen();
    /// Counts of the last sprite pass.
    static RenderStats lastStats();
};

/// Pictures of the screen.
class ScreenCapture {
public:
    /// Composes the screen (Rendering::RenderScreen) and returns it as a new
    /// RGBA32 texture of the screen's size; null, with an engine error, when
    /// the screen has no size.
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
};

} // namespace Engine
