/*
 * Answers ray queries against the colliders that are enabled at the moment. Colliders enter and
 * leave a shared set through their enable and disable hooks, and Physics::RaycastAll walks that
 * set, filters by layer and sorts the hits by distance. Each test goes through Collider::Raycast,
 * which normalizes the direction and leaves the geometry to the shape's intersect. Because the
 * direction has length 1 there, the ray parameter an intersect returns is already a distance in
 * world units.
 */
#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/internal/Affine.h"
#include "engine/internal/ComponentSet.h"

namespace Engine {
namespace {

// Holds raw pointers that own nothing, so OnDisable has to take a collider out before it goes
// away. The set is built on first use.
detail::ComponentSet<Collider>& enabledColliders() {
    static detail::ComponentSet<Collider> colliders;
    return colliders;
}

} // namespace

std::shared_ptr<GameObject> RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

void Collider::OnEnable() { enabledColliders().add(this); }
void Collider::OnDisable() { enabledColliders().remove(this); }

// Fills the hit only on success, so a miss leaves the caller's value untouched. A direction that
// normalizes to zero counts as a miss, and a hit at exactly maxDistance still counts.
bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const Vector3 direction = detail::normalized(ray.direction);
    if (direction == Vector3{0, 0, 0} || !isActiveAndEnabled()) return false;
    float distance = 0.0f;
    Vector3 normal;
    if (!intersect(ray.origin, direction, distance, normal) || distance > maxDistance) return false;
    // In a const method shared_from_this yields a pointer to const Object, so constness is cast
    // away before the downcast to Collider.
    hit.collider = std::static_pointer_cast<Collider>(std::const_pointer_cast<Object>(shared_from_this()));
    hit.point = ray.origin + direction * distance;
    hit.normal = normal;
    hit.distance = distance;
    return true;
}

// Slab test in the box's local space: the ray is inside the box where its intervals between the
// three pairs of faces overlap. For a unit box at the origin and a ray from z = -5 along +z, the z
// slab gives t0 = 4.5 and t1 = 5.5, so the distance is 4.5 and the normal (0, 0, -1).
bool BoxCollider::intersect(Vector3 origin, Vector3 direction, float& distance, Vector3& normal) const {
    auto object = gameObject();
    if (!object) return false;
    const detail::Affine world = detail::worldOf(*object);
    detail::Affine toLocal;
    // An object scaled to zero along an axis has no inverse placement, so rays miss it.
    if (!world.inverse(toLocal)) return false;
    // An affine map keeps the ray's parameter: the local entry is the world one.
    const Vector3 o = toLocal.apply(origin);
    // The local direction must not be normalized again: its changed length is what keeps the
    // parameter in world units.
    const Vector3 d = toLocal.linear(direction);
    const float lo[3] = {center_.x - std::fabs(size_.x) / 2, center_.y - std::fabs(size_.y) / 2,
                         center_.z - std::fabs(size_.z) / 2};
    const float hi[3] = {center_.x + std::fabs(size_.x) / 2, center_.y + std::fabs(size_.y) / 2,
                         center_.z + std::fabs(size_.z) / 2};
    const float os[3] = {o.x, o.y, o.z};
    const float ds[3] = {d.x, d.y, d.z};
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces never crosses them, and dividing by its near-zero
        // component would be meaningless. It misses when it starts outside the slab; otherwise
        // this axis sets no limit.
        if (std::fabs(ds[axis]) < 1e-12f) {
            if (os[axis] < lo[axis] || os[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - os[axis]) / ds[axis];
        float t1 = (hi[axis] - os[axis]) / ds[axis];
        float sign = -1.0f;  // entering through the low face
        // A ray running towards the negative side meets the high face first, so the parameters
        // swap and the normal points to the positive side.
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1.0f;
        }
        if (t0 > enter) {
            enter = t0;
            enterAxis = axis;
            enterSign = sign;
        }
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    // A negative entry also covers a box that lies wholly behind the origin. The axis stays -1
    // when the direction was near zero on every axis.
    if (enterAxis < 0 || enter < 0.0f) return false;  // a ray from inside
    distance = enter;
    // Normals map with the inverse transpose.
    const Vector3 localNormal{enterAxis == 0 ? enterSign : 0.0f, enterAxis == 1 ? enterSign : 0.0f,
                              enterAxis == 2 ? enterSign : 0.0f};
    normal = detail::normalized(toLocal.linearTransposed(localNormal));
    return true;
}

// Solves t² + 2bt + c = 0 for the distance in world space. With radius 0.5 at the origin and a ray
// from z = -5 along +z, b = -5 and c = 24.75, so the discriminant is 0.25 and t = 5 - 0.5 = 4.5.
bool SphereCollider::intersect(Vector3 origin, Vector3 direction, float& distance, Vector3& normal) const {
    auto object = gameObject();
    if (!object) return false;
    const detail::Affine world = detail::worldOf(*object);
    const Vector3 centre = world.apply(center_);
    const float scale = std::max({world.column(0).magnitude(), world.column(1).magnitude(), world.column(2).magnitude()});
    const float radius = std::fabs(radius_) * scale;
    const Vector3 toOrigin = origin - centre;
    const float c = toOrigin.sqrMagnitude() - radius * radius;
    // Starting exactly on the surface is a miss as well. Past this line c > 0, so both roots have
    // the same sign and testing the nearer one is enough.
    if (c <= 0.0f) return false;  // a ray from inside
    const float b = Vector3::Dot(toOrigin, direction);
    const float discriminant = b * b - c;
    if (discriminant < 0.0f) return false;
    const float t = -b - std::sqrt(discriminant);
    if (t < 0.0f) return false;  // the ball lies behind the origin
    distance = t;
    normal = detail::normalized(origin + direction * t - centre);
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    if (detail::normalized(ray.direction) == Vector3{0, 0, 0}) return hits;
    for (const Collider* collider : enabledColliders().items()) {
        auto object = collider->gameObject();
        // Layer n is bit n of the mask: layer 3 passes when bit value 8 is set, and a mask of -1
        // passes every layer.
        if (!object || !(layerMask & (1 << object->layer()))) continue;
        RaycastHit hit;
        if (collider->Raycast(ray, hit, maxDistance)) hits.push_back(std::move(hit));
    }
    // Stable, so that hits at equal distances keep the order of the set.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

// Runs the full query and takes its first entry, so it costs as much as RaycastAll. The hit is
// left unchanged when nothing is found.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    auto hits = RaycastAll(ray, maxDistance, layerMask);
    if (hits.empty()) return false;
    hit = std::move(hits.front());
    return true;
}

} // namespace Engine
