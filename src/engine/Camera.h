#pragma once
// Cameras: what part of the world a camera sees and where it lands on the
// screen.
//
// A camera sits at its scene object's world position and looks along the
// object's +Z axis (Transform::forward), with the object's +Y as up; scale
// is ignored. Screen positions are pixels with the origin at the bottom left
// of the screen and y going up; a screen point's z is the distance in world
// units in front of the camera. Viewport positions are 0..1 across the
// camera's own part of the screen (`rect`).
//
//   orthographic: the view is a box 2 · orthographicSize high and
//                 aspect · 2 · orthographicSize wide;
//   perspective:  the view is a pyramid whose vertical opening angle is
//                 fieldOfView degrees.
//
// Renderers with the same sorting layer and order are drawn by the camera's
// transparency sort: by distance (Default, Perspective, Orthographic) or
// along `transparencySortAxis` (CustomAxis), as the game's 2D sort wants.

#include <memory>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Rect.h"
#include "engine/Vectors.h"

namespace Engine {

/// A half-line from `origin` along `direction` (of length 1).
struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};

    /// origin + direction · distance.
    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class RenderTexture;

/// What a camera does with its part of the target before it draws.
enum class CameraClearFlags {
    SolidColor = 0,  ///< fills it with backgroundColor
    Depth = 1,       ///< keeps the colours (only depth is cleared, which sprites do not use)
    Nothing = 2      ///< keeps everything
};

/// How renderers of equal sorting layer and order are ordered.
enum class TransparencySortMode {
    Default = 0,       ///< by the camera's projection: Perspective or Orthographic
    Perspective = 1,   ///< by distance from the camera's position
    Orthographic = 2,  ///< by distance along the camera's view direction
    CustomAxis = 3     ///< by position along transparencySortAxis
};

class Camera : public Component {
public:
    /// The first camera, in creation order, that is active and enabled;
    /// null when there is none.
    static std::shared_ptr<Camera> main();

    // Projection --------------------------------------------------------

    /// Orthographic (true) or perspective (false, default).
    bool orthographic() const noexcept { return orthographic_; }
    void setOrthographic(bool orthographic) noexcept { orthographic_ = orthographic; }
    /// Half the view's height in world units when orthographic (default 5).
    float orthographicSize() const noexcept { return orthographicSize_; }
    void setOrthographicSize(float size) noexcept { orthographicSize_ = size; }
    /// Vertical opening angle in degrees when perspective (default 60,
    /// kept within 0.00001..179).
    float fieldOfView() const noexcept { return fieldOfView_; }
    void setFieldOfView(float degrees) noexcept;
    /// Distances of the near and far planes in world units (default 0.3
    /// and 1000); rays through the screen start on the near plane.
    float nearClipPlane() const noexcept { return nearClipPlane_; }
    void setNearClipPlane(float distance) noexcept { nearClipPlane_ = distance; }
    float farClipPlane() const noexcept { return farClipPlane_; }
    void setFarClipPlane(float distance) noexcept { farClipPlane_ = distance; }
    /// The camera's part of the screen, 0..1 of its width and height
    /// (default the whole screen, (0, 0, 1, 1)).
    Rect rect() const noexcept { return rect_; }
    void setRect(Rect normalized) noexcept { rect_ = normalized; }
    /// That part in pixels, for the current screen size (or the size of the
    /// camera's target texture).
    Rect pixelRect() const;
    /// Width over height of pixelRect (1 for an empty one).
    float aspect() const;

    // What it sees ------------------------------------------------------

    /// Bit n set: the camera sees layer n (default every layer).
    int cullingMask() const noexcept { return cullingMask_; }
    void setCullingMask(int mask) noexcept { cullingMask_ = mask; }
    /// Whether the culling mask has the bit of `layer` (0..31).
    bool SeesLayer(int layer) const noexcept { return (cullingMask_ & (1 << (layer & 31))) != 0; }
    /// Draw order among cameras, lower first (default 0).
    float depth() const noexcept { return depth_; }
    void setDepth(float depth) noexcept { depth_ = depth; }
    /// Order of renderers of equal sorting layer and order (default Default).
    TransparencySortMode transparencySortMode() const noexcept { return sortMode_; }
    void setTransparencySortMode(TransparencySortMode mode) noexcept { sortMode_ = mode; }
    /// The axis of CustomAxis sorting (default (0, 0, 1)).
    Vector3 transparencySortAxis() const noexcept { return sortAxis_; }
    void setTransparencySortAxis(Vector3 axis) noexcept { sortAxis_ = axis; }

    // Rendering ---------------------------------------------------------

    /// The render target the camera draws into; null (default, or once the
    /// target is destroyed) means the screen. Its size then stands for the
    /// screen's in pixelRect and in the conversions.
    std::shared_ptr<RenderTexture> targetTexture() const;
    void setTargetTexture(std::shared_ptr<RenderTexture> target) { targetTexture_ = std::move(target); }
    /// Default SolidColor.
    CameraClearFlags clearFlags() const noexcept { return clearFlags_; }
    void setClearFlags(CameraClearFlags flags) noexcept { clearFlags_ = flags; }
    /// The colour SolidColor fills with (default (0.19, 0.3, 0.47, 0)).
    Color backgroundColor() const noexcept { return backgroundColor_; }
    void setBackgroundColor(Color color) noexcept { backgroundColor_ = color; }
    /// Renders what the camera sees into its target now, whether or not it
    /// is enabled (engine/Rendering.h says how): its pixel rectangle is
    /// cleared as clearFlags say, then the sprite renderers on the layers
    /// it sees are drawn, then the canvases seen through it.
    void Render();

    // Conversions -------------------------------------------------------

    /// The world point at screen position (x, y), `screen.z` world units in
    /// front of the camera. Perspective at z = 0 gives the camera's position.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    /// The screen position of a world point; z is its distance in front of
    /// the camera (negative behind it). A perspective point in the camera's
    /// own plane (z = 0) has no screen position and gives the screen centre
    /// of the camera with z = 0.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    /// The ray from the near plane through screen position (x, y): along
    /// the view direction when orthographic, away from the camera's position
    /// when perspective.
    Ray ScreenPointToRay(Vector2 screen) const;
    Ray ScreenPointToRay(Vector3 screen) const { return ScreenPointToRay(Vector2(screen.x, screen.y)); }
    Ray ViewportPointToRay(Vector2 viewport) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Half the view's width and height at `distance` in front of the camera.
    Vector2 halfExtent(float distance) const;

    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float fieldOfView_ = 60.0f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
    Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
    int cullingMask_ = -1;
    float depth_ = 0.0f;
    TransparencySortMode sortMode_ = TransparencySortMode::Default;
    Vector3 sortAxis_{0.0f, 0.0f, 1.0f};
    std::shared_ptr<RenderTexture> targetTexture_;
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    Color backgroundColor_{49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f};
};

} // namespace Engine
