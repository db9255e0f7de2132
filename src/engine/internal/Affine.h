#pragma once
// Affine maps of 3D space, the world placement of scene objects. Shared by
// transforms, cameras, physics and the UI layout. Not part of the public
// interface.

#include <cmath>

#include "engine/Vectors.h"

namespace Engine {
class GameObject;
class Transform;
} // namespace Engine

namespace Engine::detail {

inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
inline constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

/// p' = m * p + t, with m a 3x3 matrix stored by rows.
struct Affine {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3 t{0, 0, 0};

    Vector3 linear(Vector3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    /// The transposed linear part applied to `v` (the inverse of a rotation).
    Vector3 linearTransposed(Vector3 v) const {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
                m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
    }
    Vector3 apply(Vector3 p) const { return linear(p) + t; }
    Vector3 column(int j) const { return {m[0][j], m[1][j], m[2][j]}; }

    /// this * inner.
    Affine then(const Affine& inner) const {
        Affine r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * inner.m[0][j] + m[i][1] * inner.m[1][j] + m[i][2] * inner.m[2][j];
        r.t = apply(inner.t);
        return r;
    }

    float determinant() const {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    }

    /// The inverse map; false when the linear part is singular (a zero scale).
    bool inverse(Affine& out) const {
        const float det = determinant();
        if (std::fabs(det) < 1e-12f) return false;
        const float inv = 1.0f / det;
        out.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
        out.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
        out.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
        out.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
        out.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
        out.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
        out.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
        out.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
        out.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
        out.t = -out.linear(t);
        return true;
    }

    /// Solves m * x = p - t; false when m is singular.
    bool unapply(Vector3 p, Vector3& out) const {
        Affine inv;
        if (!inverse(inv)) return false;
        out = inv.apply(p);
        return true;
    }
};

/// The rotation R = Ry * Rx * Rz of Euler angles in degrees: about Z first,
/// then X, then Y.
Affine rotationOf(Vector3 eulerDegrees);
/// The Euler angles in degrees, each in [0, 360), of a pure rotation `r`.
Vector3 eulerOf(const Affine& r);

/// translate(localPosition) * rotate * scale of one transform.
Affine localOf(const Transform& tf);
/// The local-to-world map of `object` through its parent chain.
Affine worldOf(const GameObject& object);
/// The world rotation of `object`: its local rotations composed, scale left out.
Affine worldRotationOf(const GameObject& object);

inline Vector3 normalized(Vector3 v) {
    const float length = v.magnitude();
    return length > 1e-12f ? v / length : Vector3{0, 0, 0};
}

} // namespace Engine::detail
