/*
 * Finds which enabled 2D colliders contain a world point. The enable and disable hooks keep a
 * shared set of colliders, each with a cached pointer to its scene object, and
 * Physics2D::overlapping walks that set, testing the layer before the shape. The public queries
 * differ only in the callback they pass, which stores a match and says whether to go on. Shapes
 * see their object's placement through Planar, which drops z.
 */
#include "engine/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/internal/Affine.h"
#include "engine/internal/ComponentSet.h"

namespace Engine {
namespace {

detail::ComponentSet<Collider2D>& enabledColliders() {
    static detail::ComponentSet<Collider2D> colliders;
    return colliders;
}

// The object's placement seen from the front: the XY block of its world map.
struct Planar {
    float m[2][2];
    Vector2 t;

    Vector2 apply(Vector2 p) const { return {m[0][0] * p.x + m[0][1] * p.y + t.x, m[1][0] * p.x + m[1][1] * p.y + t.y}; }
    // Solves m * x = p - t; false for a shape squashed to a line.
    bool unapply(Vector2 p, Vector2& out) const {
        // Cramer's rule. With scale 2 and t = (1, 0), the point (3, 4) gives d = (2, 4) and det =
        // 4, hence the local point (1, 2).
        const float det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
        if (std::fabs(det) < 1e-12f) return false;
        const Vector2 d = p - t;
        out = {(m[1][1] * d.x - m[0][1] * d.y) / det, (m[0][0] * d.y - m[1][0] * d.x) / det};
        return true;
    }
};

Planar planarOf(const GameObject& object) {
    const detail::Affine world = detail::worldOf(object);
    return {{{world.m[0][0], world.m[0][1]}, {world.m[1][0], world.m[1][1]}}, {world.t.x, world.t.y}};
}

} // namespace

void Collider2D::OnEnable() {
    // Set before the collider joins the set and cleared after it leaves, because overlapping
    // dereferences this pointer without a null check.
    object_ = gameObject().get();
    enabledColliders().add(this);
}

void Collider2D::OnDisable() {
    enabledColliders().remove(this);
    object_ = nullptr;
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    // Looks the object up afresh, since this may be called while the collider is disabled and the
    // cached pointer is null.
    auto object = gameObject();
    return object && isActiveAndEnabled() && contains(point, *object);
}

bool BoxCollider2D::contains(Vector2 point, const GameObject& object) const {
    Vector2 local;
    // Testing in local space lets a rotated or stretched box be compared with plain half sizes. A
    // box seen edge-on has no inverse and contains nothing.
    if (!planarOf(object).unapply(point, local)) return false;
    return std::fabs(local.x - offset().x) <= std::fabs(size_.x) / 2 &&
           std::fabs(local.y - offset().y) <= std::fabs(size_.y) / 2;
}

bool CircleCollider2D::contains(Vector2 point, const GameObject& object) const {
    const Planar planar = planarOf(object);
    // The columns of the matrix are the images of the local x and y axes, so their lengths are the
    // scales seen from the front. At scale 2 by 3, radius 0.5 becomes 1.5: the shape stays a
    // circle and does not turn into an ellipse.
    const float scale = std::max(std::hypot(planar.m[0][0], planar.m[1][0]), std::hypot(planar.m[0][1], planar.m[1][1]));
    const float radius = std::fabs(radius_) * scale;
    return (point - planar.apply(offset())).sqrMagnitude() <= radius * radius;
}

// Every collider in the set is enabled and active (OnDisable takes it out),
// with its object at hand.
template <class Found>
void Physics2D::overlapping(Vector2 point, int layerMask, Found&& found) {
    for (Collider2D* collider : enabledColliders().items()) {
        const GameObject& object = *collider->object_;
        if ((layerMask & (1 << object.layer())) && collider->contains(point, object) && !found(*collider)) return;
    }
}

int Physics2D::OverlapPointNonAlloc(Vector2 point, std::span<std::shared_ptr<Collider2D>> results, int layerMask) {
    std::size_t count = 0;
    // The callback stores before it checks for room, so an empty span must be turned away here.
    if (results.empty()) return 0;
    overlapping(point, layerMask, [&](Collider2D& collider) {
        results[count++] = std::static_pointer_cast<Collider2D>(collider.shared_from_this());
        // Returning false once the last slot is filled ends the walk before another store could
        // run past the span.
        return count < results.size();
    });
    return static_cast<int>(count);
}

std::vector<std::shared_ptr<Collider2D>> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
    std::vector<std::shared_ptr<Collider2D>> found;
    overlapping(point, layerMask, [&](Collider2D& collider) {
        found.push_back(std::static_pointer_cast<Collider2D>(collider.shared_from_this()));
        return true;
    });
    return found;
}

std::shared_ptr<Collider2D> Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    std::shared_ptr<Collider2D> first;
    // A span of one over the local pointer stops the walk at the first match; without a match the
    // pointer stays null.
    OverlapPointNonAlloc(point, std::span(&first, 1), layerMask);
    return first;
}

} // namespace Engine
