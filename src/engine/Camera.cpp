/*
 * Converts points between world, viewport and screen space for one camera, and tracks the enabled
 * cameras so that main can find one. Screen conversions go through viewport space, where pixelRect
 * supplies the pixel side and halfExtent, together with the object's pose, the world side. Nothing
 * is cached: each call reads the pose, target size and projection anew, so a change to any of them
 * shows in the next conversion.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/RenderTexture.h"
#include "engine/internal/Affine.h"
#include "engine/internal/Alive.h"
#include "engine/internal/ComponentSet.h"

namespace Engine {
namespace {

// A function-local static is built on first use, so it exists whenever the first camera is
// enabled. It holds plain pointers, which is why OnDisable has to take out what OnEnable put in.
detail::ComponentSet<Camera>& enabledCameras() {
    static detail::ComponentSet<Camera> cameras;
    return cameras;
}

// Where the camera is and which way it is turned (its scale plays no part).
struct Pose {
    Vector3 position;
    detail::Affine rotation;
};

Pose poseOf(const Camera& camera) {
    auto object = camera.gameObject();
    // A camera without an object gets a default Pose instead of a null dereference.
    if (!object) return {};
    return {object->transform().position(), detail::worldRotationOf(*object)};
}

} // namespace

std::shared_ptr<Camera> Camera::main() {
    // Being in the set is not enough; the active state is checked again at the time of the call.
    for (Camera* camera : enabledCameras().items())
        if (camera->isActiveAndEnabled()) return std::static_pointer_cast<Camera>(camera->shared_from_this());
    return nullptr;
}

void Camera::OnEnable() { enabledCameras().add(this); }
void Camera::OnDisable() { enabledCameras().remove(this); }

// The bounds keep the tangent of the half angle above zero and finite: at 179 degrees it is
// tan(89.5°), about 115.
void Camera::setFieldOfView(float degrees) noexcept { fieldOfView_ = std::clamp(degrees, 0.00001f, 179.0f); }

std::shared_ptr<RenderTexture> Camera::targetTexture() const {
    return detail::alive(targetTexture_) ? targetTexture_ : nullptr;
}

Rect Camera::pixelRect() const {
    const auto target = targetTexture();
    const auto width = static_cast<float>(target ? target->width() : Screen::width());
    const auto height = static_cast<float>(target ? target->height() : Screen::height());
    // On an 800 x 600 target, rect (0.5, 0, 0.5, 1) gives (400, 0, 400, 600).
    return {rect_.x * width, rect_.y * height, rect_.width * width, rect_.height * height};
}

float Camera::aspect() const {
    const Rect pixels = pixelRect();
    return pixels.height > 0.0f && pixels.width > 0.0f ? pixels.width / pixels.height : 1.0f;
}

Vector2 Camera::halfExtent(float distance) const {
    // Distance counts only in perspective: at 10 units and 60 degrees the half height is 10 ·
    // tan(30°), about 5.77. A negative distance gives negative extents.
    const float halfHeight = orthographic_ ? orthographicSize_
                                           : distance * std::tan(fieldOfView_ * 0.5f * detail::kDegToRad);
    return {halfHeight * aspect(), halfHeight};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const Rect pixels = pixelRect();
    return {pixels.width != 0.0f ? (screen.x - pixels.x) / pixels.width : 0.0f,
            pixels.height != 0.0f ? (screen.y - pixels.y) / pixels.height : 0.0f, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    const Rect pixels = pixelRect();
    return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Pose pose = poseOf(*this);
    const Vector2 half = halfExtent(viewport.z);
    // Maps 0..1 to -1..1 about the view's centre: viewport x 0.75 becomes half of half.x.
    const Vector3 local{(2.0f * viewport.x - 1.0f) * half.x, (2.0f * viewport.y - 1.0f) * half.y, viewport.z};
    return pose.position + pose.rotation.linear(local);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Pose pose = poseOf(*this);
    // The transpose of a pure rotation is its inverse, so this undoes the turn applied in
    // ViewportToWorldPoint; scale in the matrix would break that.
    const Vector3 local = pose.rotation.linearTransposed(world - pose.position);
    const Vector2 half = halfExtent(local.z);
    // Avoids dividing by zero, for a perspective point at depth 0 or an orthographic size of 0.
    if (half.x == 0.0f || half.y == 0.0f) return {0.5f, 0.5f, local.z};
    return {(local.x / half.x + 1.0f) * 0.5f, (local.y / half.y + 1.0f) * 0.5f, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Ray Camera::ViewportPointToRay(Vector2 viewport) const {
    const Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane_});
    // Orthographic rays are parallel, so each takes the camera's own Z axis as its direction.
    if (orthographic_) return {origin, detail::normalized(poseOf(*this).rotation.column(2))};
    // Through the point one unit out, so a near plane at 0 still has a direction.
    const Vector3 ahead = ViewportToWorldPoint({viewport.x, viewport.y, 1.0f});
    return {origin, detail::normalized(ahead - poseOf(*this).position)};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    const Vector3 viewport = ScreenToViewportPoint({screen.x, screen.y, 0.0f});
    return ViewportPointToRay({viewport.x, viewport.y});
}

} // namespace Engine
