/*
 * Turns each object's local position, angles and scale into world values and back. There are two
 * paths up the parent chain: worldOf gives the full map with scale and keeps it per Transform,
 * while worldRotationOf multiplies rotations only and is worked out afresh on each call. Points,
 * vectors and lossyScale use the first; angles, axes and directions use the second. Setters of
 * world values convert to local ones and go through the local setters, which raise
 * placementVersion and so make the kept maps stale.
 */
#include "engine/Transform.h"

#include <cmath>
#include <memory>

#include "engine/GameObject.h"
#include "engine/internal/Affine.h"

namespace Engine {

namespace detail {

// Builds Ry · Rx · Rz, so Z acts first on a column vector. The early return needs a default Affine
// to be the identity.
Affine rotationOf(Vector3 eulerDegrees) {
    Affine a;
    // Most objects of a 2D game are never turned: skip the six sines.
    if (eulerDegrees == Vector3{0, 0, 0}) return a;
    const Vector3 e = eulerDegrees * kDegToRad;
    const float cx = std::cos(e.x), sx = std::sin(e.x);
    const float cy = std::cos(e.y), sy = std::sin(e.y);
    const float cz = std::cos(e.z), sz = std::sin(e.z);
    const float r[3][3] = {
        {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
        {cx * sz, cx * cz, -sx},
        {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx},
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a.m[i][j] = r[i][j];
    return a;
}

// Undoes rotationOf: m[1][2] holds -sin x, and the other two angles come from ratios in which cos
// x cancels out. The angles may differ from those put in, but describe the same rotation.
Vector3 eulerOf(const Affine& r) {
    auto wrap = [](float radians) {
        // fmod keeps the sign, so -90 stays -90 and becomes 270 in the next step.
        float degrees = std::fmod(radians * kRadToDeg, 360.0f);
        if (degrees < 0) degrees += 360.0f;
        // -0.00001 wraps to 360 in float; that is 0.
        return degrees >= 360.0f ? 0.0f : degrees;
    };
    const float sx = -r.m[1][2];
    // Rounding in a product of rotations can leave the sine just above 1, where asin would give
    // NaN.
    const float x = std::asin(std::fmax(-1.0f, std::fmin(1.0f, sx)));
    float y = 0.0f;
    float z = 0.0f;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(r.m[0][2], r.m[2][2]);
        z = std::atan2(r.m[1][0], r.m[1][1]);
    } else {
        // Looking straight up or down: only y + z or y - z is defined; put it all in y.
        y = std::atan2(-r.m[2][0], r.m[0][0]);
    }
    return {wrap(x), wrap(y), wrap(z)};
}

Affine localOf(const Transform& tf) {
    Affine a = rotationOf(tf.localEulerAngles());
    const Vector3 s = tf.localScale();
    // Scaling the columns makes scale act before rotation: with 90 degrees about Z and scale (2,
    // 1, 1), column 0 goes from (0, 1, 0) to (0, 2, 0).
    for (int i = 0; i < 3; ++i) {
        a.m[i][0] *= s.x;
        a.m[i][1] *= s.y;
        a.m[i][2] *= s.z;
    }
    a.t = tf.localPosition();
    return a;
}

Affine worldOf(const GameObject& object) {
    const Transform& tf = object.transform();
    Affine a;
    // Versions start at 0 here and at 1 in placementVersion, so a new Transform never matches by
    // accident.
    if (tf.world_.version == placementVersion) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a.m[i][j] = tf.world_.m[i][j];
        a.t = tf.world_.t;
        return a;
    }
    a = localOf(tf);
    // The recursion also fills the kept maps of stale ancestors, so siblings read afterwards stop
    // at their parent.
    if (auto parent = object.parent()) a = worldOf(*parent).then(a);
    tf.world_.version = placementVersion;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) tf.world_.m[i][j] = a.m[i][j];
    tf.world_.t = a.t;
    return a;
}

Affine worldRotationOf(const GameObject& object) {
    Affine a = rotationOf(object.transform().localEulerAngles());
    for (auto p = object.parent(); p; p = p->parent()) a = rotationOf(p->transform().localEulerAngles()).then(a);
    return a;
}

} // namespace detail

namespace {

detail::Affine parentWorldOf(const GameObject& object) {
    auto p = object.parent();
    return p ? detail::worldOf(*p) : detail::Affine{};
}

} // namespace

// The local position is measured in the parent's space, so the object's own rotation and scale
// play no part.
Vector3 Transform::position() const { return parentWorldOf(owner_).apply(localPosition_); }

void Transform::setPosition(Vector3 position) {
    Vector3 local;
    if (parentWorldOf(owner_).unapply(position, local)) setLocalPosition(local);
}

Vector3 Transform::eulerAngles() const { return detail::eulerOf(detail::worldRotationOf(owner_)); }

void Transform::setEulerAngles(Vector3 degrees) {
    const auto parent = owner_.parent();
    if (!parent) {
        setLocalEulerAngles(degrees);
        return;
    }
    // local = parent⁻¹ · world; a rotation's inverse is its transpose.
    const detail::Affine parentRotation = detail::worldRotationOf(*parent);
    const detail::Affine world = detail::rotationOf(degrees);
    detail::Affine local;
    // The swapped indices m[k][i] read the parent's transpose. A parent at 30 degrees about Y and
    // a wanted 90 leave a local 60.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            local.m[i][j] = parentRotation.m[0][i] * world.m[0][j] + parentRotation.m[1][i] * world.m[1][j] +
                            parentRotation.m[2][i] * world.m[2][j];
    setLocalEulerAngles(detail::eulerOf(local));
}

Vector3 Transform::lossyScale() const {
    const detail::Affine world = detail::worldOf(owner_);
    // Lengths carry no sign, so a scale of -2 is reported as 2.
    return {world.column(0).magnitude(), world.column(1).magnitude(), world.column(2).magnitude()};
}

Vector3 Transform::right() const { return detail::worldRotationOf(owner_).column(0); }
Vector3 Transform::up() const { return detail::worldRotationOf(owner_).column(1); }
Vector3 Transform::forward() const { return detail::worldRotationOf(owner_).column(2); }

Vector3 Transform::TransformPoint(Vector3 local) const { return detail::worldOf(owner_).apply(local); }

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 local;
    return detail::worldOf(owner_).unapply(world, local) ? local : Vector3{0, 0, 0};
}

Vector3 Transform::TransformDirection(Vector3 local) const { return detail::worldRotationOf(owner_).linear(local); }

Vector3 Transform::InverseTransformDirection(Vector3 world) const {
    // The transpose undoes the rotation, so unlike InverseTransformVector this cannot fail on a
    // zero scale.
    return detail::worldRotationOf(owner_).linearTransposed(world);
}

Vector3 Transform::TransformVector(Vector3 local) const { return detail::worldOf(owner_).linear(local); }

Vector3 Transform::InverseTransformVector(Vector3 world) const {
    detail::Affine inverse;
    if (!detail::worldOf(owner_).inverse(inverse)) return {0, 0, 0};
    return inverse.linear(world);
}

} // namespace Engine
