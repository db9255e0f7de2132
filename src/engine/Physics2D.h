#pragma once
// 2D colliders and point queries: plain geometry, no simulation.
//
// A 2D collider lies in its scene object's XY plane: its shape follows the
// object's world position, rotation and scale seen from the front (along
// the world's Z), and z plays no part. Only enabled colliders of objects
// that are active in the scene take part. Points on a shape's edge are
// inside it.

#include <memory>
#include <span>
#include <vector>

#include "engine/Component.h"
#include "engine/Vectors.h"

namespace Engine {

class GameObject;

/// A 2D shape that point queries find.
class Collider2D : public Component {
public:
    /// The shape's centre in local space (default 0, 0).
    Vector2 offset() const noexcept { return offset_; }
    void setOffset(Vector2 offset) noexcept { offset_ = offset; }
    /// Whether the world point lies in the shape (false while not enabled
    /// and active).
    bool OverlapPoint(Vector2 point) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// Whether the world point lies in the shape placed as `object` is.
    virtual bool contains(Vector2 point, const GameObject& object) const = 0;

private:
    friend class Physics2D;
    Vector2 offset_{0, 0};
    // The scene object while the collider is enabled and active: the
    // queries walk only such colliders, so they need not look it up.
    const GameObject* object_ = nullptr;
};

/// A rectangle of `size` around the offset.
class BoxCollider2D : public Collider2D {
public:
    /// Default 1 x 1; negative lengths count as positive.
    Vector2 size() const noexcept { return size_; }
    void setSize(Vector2 size) noexcept { size_ = size; }

protected:
    bool contains(Vector2 point, const GameObject& object) const override;

private:
    Vector2 size_{1, 1};
};

/// A circle of `radius` around the offset; the radius grows with the larger
/// of the object's world x and y scales.
class CircleCollider2D : public Collider2D {
public:
    /// Default 0.5.
    float radius() const noexcept { return radius_; }
    void setRadius(float radius) noexcept { radius_ = radius; }

protected:
    bool contains(Vector2 point, const GameObject& object) const override;

private:
    float radius_ = 0.5f;
};

/// Static facade over the 2D queries.
class Physics2D {
public:
    static constexpr int kAllLayers = -1;

    /// Stores the colliders on a layer of `layerMask` that contain `point`
    /// into `results`, in creation order, and returns how many it stored.
    /// Stops when `results` is full: further colliders are not seen.
    static int OverlapPointNonAlloc(Vector2 point, std::span<std::shared_ptr<Collider2D>> results,
                                    int layerMask = kAllLayers);
    /// Every such collider, in creation order.
    static std::vector<std::shared_ptr<Collider2D>> OverlapPointAll(Vector2 point, int layerMask = kAllLayers);
    /// The first such collider, or null.
    static std::shared_ptr<Collider2D> OverlapPoint(Vector2 point, int layerMask = kAllLayers);

private:
    // Calls `found` with each collider containing `point` until it returns false.
    template <class Found>
    static void overlapping(Vector2 point, int layerMask, Found&& found);
};

} // namespace Engine
