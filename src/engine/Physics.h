#pragma once
// 3D colliders and ray queries: plain geometry, no simulation.
//
// A collider's shape is given in its scene object's local space and follows
// the object's world placement (position, rotation and scale). Only enabled
// colliders of objects that are active in the scene take part. A ray that
// starts inside a collider does not hit it.

#include <limits>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Vectors.h"

namespace Engine {

class Collider;
class GameObject;

/// Where a ray met a collider.
struct RaycastHit {
    std::shared_ptr<Collider> collider;
    Vector3 point;     ///< world position of the hit
    Vector3 normal;    ///< the surface's outward normal there, length 1
    float distance = 0.0f;  ///< from the ray's origin, world units

    /// The collider's scene object (null once it is gone).
    std::shared_ptr<GameObject> gameObject() const;
};

/// A 3D shape that rays hit.
class Collider : public Component {
public:
    /// The first hit of `ray` (its direction need not have length 1) no
    /// farther than `maxDistance`; false when it misses.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity()) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The entry distance along a ray of length-1 `direction`, and the normal
    // there; false for a miss or a ray from inside.
    virtual bool intersect(Vector3 origin, Vector3 direction, float& distance, Vector3& normal) const = 0;
};

/// A box of `size` around `center`, in local space.
class BoxCollider : public Collider {
public:
    Vector3 center() const noexcept { return center_; }
    void setCenter(Vector3 center) noexcept { center_ = center; }
    /// Edge lengths (default 1, 1, 1); negative lengths count as positive.
    Vector3 size() const noexcept { return size_; }
    void setSize(Vector3 size) noexcept { size_ = size; }

protected:
    bool intersect(Vector3 origin, Vector3 direction, float& distance, Vector3& normal) const override;

private:
    Vector3 center_{0, 0, 0};
    Vector3 size_{1, 1, 1};
};

/// A ball of `radius` around `center`; the radius grows with the largest of
/// the object's world scales.
class SphereCollider : public Collider {
public:
    Vector3 center() const noexcept { return center_; }
    void setCenter(Vector3 center) noexcept { center_ = center; }
    /// Default 0.5.
    float radius() const noexcept { return radius_; }
    void setRadius(float radius) noexcept { radius_ = radius; }

protected:
    bool intersect(Vector3 origin, Vector3 direction, float& distance, Vector3& normal) const override;

private:
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
};

/// Static facade over the 3D queries.
class Physics {
public:
    static constexpr int kAllLayers = -1;

    /// Every collider on a layer of `layerMask` that `ray` hits within
    /// `maxDistance`, nearest first (equal distances in creation order). A
    /// ray without direction hits nothing.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray,
                                              float maxDistance = std::numeric_limits<float>::infinity(),
                                              int layerMask = kAllLayers);
    /// The nearest of those hits; false when there is none.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kAllLayers);
};

} // namespace Engine
