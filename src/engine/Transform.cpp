#include "engine/Transform.h"

#include <cmath>
#include <memory>

#include "engine/GameObject.h"

namespace Engine {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// p' = m * p + t, with m a 3x3 matrix stored by rows.
struct Affine {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3 t{0, 0, 0};

    Vector3 linear(Vector3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Vector3 apply(Vector3 p) const { return linear(p) + t; }

    Affine then(const Affine& inner) const {  // this * inner
        Affine r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * inner.m[0][j] + m[i][1] * inner.m[1][j] + m[i][2] * inner.m[2][j];
        r.t = apply(inner.t);
        return r;
    }

    // Solves m * x = p - t; false when m is singular (a zero scale).
    bool unapply(Vector3 p, Vector3& out) const {
        const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                          m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                          m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        if (std::fabs(det) < 1e-12f) return false;
        const Vector3 d = p - t;
        // Cramer's rule keeps this short; the matrices are tiny and well scaled.
        auto det3 = [&](int col) {
            float a[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) a[i][j] = m[i][j];
            a[0][col] = d.x;
            a[1][col] = d.y;
            a[2][col] = d.z;
            return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                   a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        };
        out = {det3(0) / det, det3(1) / det, det3(2) / det};
        return true;
    }
};

// R = Ry * Rx * Rz: rotate about Z first, then X, then Y.
Affine local(const Transform& tf) {
    const Vector3 e = tf.localEulerAngles() * kDegToRad;
    const float cx = std::cos(e.x), sx = std::sin(e.x);
    const float cy = std::cos(e.y), sy = std::sin(e.y);
    const float cz = std::cos(e.z), sz = std::sin(e.z);
    const float r[3][3] = {
        {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
        {cx * sz, cx * cz, -sx},
        {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx},
    };
    const Vector3 s = tf.localScale();
    Affine a;
    for (int i = 0; i < 3; ++i) {
        a.m[i][0] = r[i][0] * s.x;
        a.m[i][1] = r[i][1] * s.y;
        a.m[i][2] = r[i][2] * s.z;
    }
    a.t = tf.localPosition();
    return a;
}

Affine worldOf(const GameObject& object) {
    Affine a = local(object.transform());
    for (auto p = object.parent(); p; p = p->parent()) a = local(p->transform()).then(a);
    return a;
}

Affine parentWorldOf(const GameObject& object) {
    auto p = object.parent();
    return p ? worldOf(*p) : Affine{};
}

} // namespace

Vector3 Transform::position() const { return parentWorldOf(owner_).apply(localPosition_); }

void Transform::setPosition(Vector3 position) {
    Vector3 local;
    if (parentWorldOf(owner_).unapply(position, local)) localPosition_ = local;
}

Vector3 Transform::TransformPoint(Vector3 local) const { return worldOf(owner_).apply(local); }

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 local;
    return worldOf(owner_).unapply(world, local) ? local : Vector3{0, 0, 0};
}

} // namespace Engine
