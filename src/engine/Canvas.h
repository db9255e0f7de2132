#pragma once
// UI canvases and their layout.
//
// A root canvas (one with no canvas above it) covers a part of the screen:
//   ScreenSpaceOverlay: the whole screen, drawn above everything; canvas
//     units are pixels and the canvas sits in the world at the screen's own
//     coordinates (its centre at (width / 2, height / 2, 0));
//   ScreenSpaceCamera: the pixel rectangle of its camera, on a plane
//     planeDistance in front of the camera, turned with it and scaled so
//     that it fills the view; a camera canvas without a live camera is
//     laid out and hit as an overlay.
//
// The UI rectangles below a canvas (engine/RectTransform.h) are laid out
// from the top: each one's pivot lands at its anchors' point in the
// parent's rectangle plus its anchoredPosition, and the layout writes that
// into the local x and y of its Transform (z, rotation and scale stay the
// object's own). So move UI elements through their RectTransform: a
// Transform position set by hand is overwritten by the next layout. The
// player lays out every canvas at the start of each frame, and the event
// system before each raycast; ForceUpdateCanvases does it at once.
//
// Drawing order: overlay canvases above camera canvases; overlay canvases
// by sortingOrder, camera canvases by their camera's depth, then sorting
// layer and order, then nearer planes above farther ones; canvases alike
// in all of that in creation order, later ones above; in a canvas, the
// elements in hierarchy order, later ones above.

#include <memory>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Rect.h"

namespace Engine {

enum class RenderMode {
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
};

class Canvas : public Component {
public:
    /// Default ScreenSpaceOverlay.
    RenderMode renderMode() const noexcept { return renderMode_; }
    void setRenderMode(RenderMode mode) noexcept { renderMode_ = mode; }
    /// The camera of a ScreenSpaceCamera canvas (default none; not kept alive).
    std::shared_ptr<Camera> worldCamera() const;
    void setWorldCamera(const std::shared_ptr<Camera>& camera) { worldCamera_ = camera; }
    /// World units from the camera to a ScreenSpaceCamera canvas (default 100).
    float planeDistance() const noexcept { return planeDistance_; }
    void setPlaneDistance(float distance) noexcept { planeDistance_ = distance; }
    /// Sorting layer id and order among canvases (default 0 and 0).
    int sortingLayerID() const noexcept { return sortingLayerID_; }
    void setSortingLayerID(int id) noexcept { sortingLayerID_ = id; }
    int sortingOrder() const noexcept { return sortingOrder_; }
    void setSortingOrder(int order) noexcept { sortingOrder_ = order; }
    /// Whether its elements are drawn with their corners on whole screen
    /// pixels (RectTransformUtility::PixelAdjustRect; default false).
    bool pixelPerfect() const noexcept { return pixelPerfect_; }
    void setPixelPerfect(bool on) noexcept { pixelPerfect_ = on; }

    /// Whether no canvas lies above this one.
    bool isRootCanvas() const;
    /// The root canvas this one belongs to (itself for a root).
    std::shared_ptr<Canvas> rootCanvas() const;
    /// The camera the root canvas is seen through: its live world camera in
    /// ScreenSpaceCamera mode, else null (an overlay).
    std::shared_ptr<Camera> renderCamera() const;
    /// The part of the screen the root canvas covers, in pixels.
    Rect pixelRect() const;

    /// Lays out every enabled root canvas that is active in the scene.
    static void ForceUpdateCanvases();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    std::weak_ptr<Camera> worldCamera_;
    float planeDistance_ = 100.0f;
    int sortingLayerID_ = 0;
    int sortingOrder_ = 0;
    bool pixelPerfect_ = false;
};

} // namespace Engine
