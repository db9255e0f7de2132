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

void Collider2D::OnEnable() { enabledColliders().add(this); }
void Collider2D::OnDisable() { enabledColliders().remove(this); }

bool Collider2D::OverlapPoint(Vector2 point) const { return isActiveAndEnabled() && contains(point); }

bool BoxCollider2D::contains(Vector2 point) const {
    auto object = gameObject();
    Vector2 local;
    if (!object || !planarOf(*object).unapply(point, local)) return false;
    return std::fabs(local.x - offset().x) <= std::fabs(size_.x) / 2 &&
           std::fabs(local.y - offset().y) <= std::fabs(size_.y) / 2;
}

bool CircleCollider2D::contains(Vector2 point) const {
    auto object = gameObject();
    if (!object) return false;
    const Planar planar = planarOf(*object);
    const float scale = std::max(std::hypot(planar.m[0][0], planar.m[1][0]), std::hypot(planar.m[0][1], planar.m[1][1]));
    const float radius = std::fabs(radius_) * scale;
    return (point - planar.apply(offset())).sqrMagnitude() <= radius * radius;
}

int Physics2D::OverlapPointNonAlloc(Vector2 point, std::span<std::shared_ptr<Collider2D>> results, int layerMask) {
    int count = 0;
    for (Collider2D* collider : enabledColliders().items()) {
        if (static_cast<std::size_t>(count) >= results.size()) break;
        auto object = collider->gameObject();
        if (!object || !(layerMask & (1 << object->layer())) || !collider->OverlapPoint(point)) continue;
        results[static_cast<std::size_t>(count++)] =
            std::static_pointer_cast<Collider2D>(collider->shared_from_this());
    }
    return count;
}

std::vector<std::shared_ptr<Collider2D>> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
    std::vector<std::shared_ptr<Collider2D>> found;
    for (Collider2D* collider : enabledColliders().items()) {
        auto object = collider->gameObject();
        if (object && (layerMask & (1 << object->layer())) && collider->OverlapPoint(point))
            found.push_back(std::static_pointer_cast<Collider2D>(collider->shared_from_this()));
    }
    return found;
}

std::shared_ptr<Collider2D> Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    std::shared_ptr<Collider2D> first;
    OverlapPointNonAlloc(point, std::span(&first, 1), layerMask);
    return first;
}

} // namespace Engine
