#pragma once
// Position, rotation and scale of a scene object. Each scene object owns
// exactly one Transform (it is part of the GameObject, not a component);
// the hierarchy itself lives on GameObject.
//
// Local rotation is given as Euler angles in degrees, applied Z first, then
// X, then Y. World values compose through the parent chain:
// world = parentWorld * translate(localPosition) * rotate * scale.
//
// World maps are kept once computed, until any transform or parent in the
// scene changes: reading world values of objects that do not move costs a
// look-up, not a walk up the chain.

#include <cstdint>

#include "engine/Vectors.h"

namespace Engine {

class GameObject;

namespace detail {
struct Affine;
Affine worldOf(const GameObject& object);
/// Counts the changes of placements and parents (main thread only); kept
/// world maps of an older count are stale.
inline std::uint64_t placementVersion = 1;
inline void placementChanged() noexcept { ++placementVersion; }
} // namespace detail

/// The placement of one scene object relative to its parent.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const noexcept { return owner_; }

    /// Position relative to the parent (default 0,0,0).
    Vector3 localPosition() const noexcept { return localPosition_; }
    void setLocalPosition(Vector3 position) noexcept {
        localPosition_ = position;
        detail::placementChanged();
    }
    /// Euler angles in degrees relative to the parent (default 0,0,0).
    Vector3 localEulerAngles() const noexcept { return localEuler_; }
    void setLocalEulerAngles(Vector3 degrees) noexcept {
        localEuler_ = degrees;
        detail::placementChanged();
    }
    /// Scale relative to the parent (default 1,1,1).
    Vector3 localScale() const noexcept { return localScale_; }
    void setLocalScale(Vector3 scale) noexcept {
        localScale_ = scale;
        detail::placementChanged();
    }

    /// World position.
    Vector3 position() const;
    /// Moves the object so that its world position becomes `position`. When
    /// the parent chain has a zero scale no local position can reach it and
    /// the local position is left unchanged.
    void setPosition(Vector3 position);

    /// World rotation as Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    /// Turns the object so that its world rotation becomes `degrees`.
    void setEulerAngles(Vector3 degrees);
    /// World scale: the lengths of the world axes of this object (exact
    /// without rotation in the chain, approximate under skew).
    Vector3 lossyScale() const;
    /// The object's own axes in world space, of length 1: +X, +Y and +Z,
    /// which is where a camera looks.
    Vector3 right() const;
    Vector3 up() const;
    Vector3 forward() const;

    /// Maps a point from this object's local space to world space.
    Vector3 TransformPoint(Vector3 local) const;
    /// Maps a world point into this object's local space (zero when the
    /// chain has a zero scale).
    Vector3 InverseTransformPoint(Vector3 world) const;
    /// Rotates a direction from local to world space (scale left out).
    Vector3 TransformDirection(Vector3 local) const;
    /// Rotates a world direction into local space (scale left out).
    Vector3 InverseTransformDirection(Vector3 world) const;
    /// Maps a vector from local to world space, scale included, position not.
    Vector3 TransformVector(Vector3 local) const;
    /// Maps a world vector into local space (zero under a zero scale).
    Vector3 InverseTransformVector(Vector3 world) const;

private:
    friend detail::Affine detail::worldOf(const GameObject& object);

    // The world map as of placementVersion `version` (0: never computed).
    struct KeptWorld {
        std::uint64_t version = 0;
        float m[3][3];
        Vector3 t;
    };

    GameObject& owner_;
    mutable KeptWorld world_;
    Vector3 localPosition_{0, 0, 0};
    Vector3 localEuler_{0, 0, 0};
    Vector3 localScale_{1, 1, 1};
};

} // namespace Engine
