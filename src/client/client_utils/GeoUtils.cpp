/*
 * Computes 2D line, segment, triangle and rectangle relations, and projects screen positions onto
 * a horizontal plane. The sign of a cross product carries the side and triangle tests, while the
 * infinite-line functions use slopes and branch off vertical lines first to avoid dividing by
 * zero. Ground-plane versions drop y and reuse the 2D side test. ScreenToScenePoints chains the
 * parts: it projects the screen corners, bounds them, and keeps the grid points inside the two
 * triangles they form.
 */
#include "client/client_utils/GeoUtils.h"

#include <algorithm>
#include <cmath>

#include "client/client_utils/EngineUtils.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Utils {

using Logger::Log;

namespace {

constexpr float kPi = 3.1415927f;

// (p − r) × (q − r), twice the signed area of triangle pqr.
float area(Vector2 p, Vector2 q, Vector2 r) { return (p.x - r.x) * (q.y - r.y) - (p.y - r.y) * (q.x - r.x); }

// The comparison is exact because its purpose is to keep a zero x difference out of the slope
// divisions. Two equal points also count as vertical.
bool isVertical(Vector2 a1, Vector2 a2) { return a1.x == a2.x; }

Vector2 groundOf(Vector3 v) { return {v.x, v.z}; }

} // namespace

// This is only a bounding-box test, so it is meaningful just for a p already known to lie on the
// line s1s2.
bool GeoUtils::onSegment(Vector2 p, Vector2 s1, Vector2 s2) {
    return std::min(s1.x, s2.x) <= p.x && p.x <= std::max(s1.x, s2.x) && std::min(s1.y, s2.y) <= p.y &&
           p.y <= std::max(s1.y, s2.y);
}

// For (0,0)-(2,2) against (0,2)-(2,0): abc = 4, abd = -4, cda = -4 and cdb = 4. Both products are
// negative, so each segment straddles the other's line; t = -4 / -8 = 0.5 gives (1,1).
Vector2 GeoUtils::FindLineSegmentCrossPoint(Vector2 a1, Vector2 a2, Vector2 b1, Vector2 b2) {
    const float abc = area(a1, a2, b1), abd = area(a1, a2, b2);
    // A positive product puts b1 and b2 strictly on one side of line a. Zero passes, which is what
    // lets touching segments count.
    if (abc * abd > 0) return NoPoint;
    const float cda = (b1.x - a1.x) * (b2.y - a1.y) - (b1.y - a1.y) * (b2.x - a1.x);
    // The fourth area follows from the other three, so no further cross product is needed.
    const float cdb = cda + abc - abd;
    if (cda * cdb > 0) return NoPoint;
    // Equal areas mean b runs parallel to a, and would make the divisor of t zero.
    if (abd == abc) {
        // Collinear (or a segment that is a point on the other's line): they
        // cross where they share a point, and only there.
        if (abc != 0) return NoPoint;
        if (onSegment(a1, b1, b2)) return a1;
        if (onSegment(b1, a1, a2)) return b1;
        if (onSegment(b2, a1, a2)) return b2;
        return NoPoint;
    }
    const float t = cda / (abd - abc);
    return a1 + (a2 - a1) * t;
}

Vector2 GeoUtils::FindCrossPoint(Vector2 a1, Vector2 a2, Vector2 b1, Vector2 b2) {
    const bool aVertical = isVertical(a1, a2), bVertical = isVertical(b1, b2);
    if (aVertical && bVertical) return NoPoint;
    // The 0 for a vertical line is a placeholder that avoids a zero divide; the vertical branches
    // below use only the other line's slope.
    const float ka = aVertical ? 0.0f : (a2.y - a1.y) / (a2.x - a1.x);
    const float kb = bVertical ? 0.0f : (b2.y - b1.y) / (b2.x - b1.x);
    if (bVertical) return {b1.x, a1.y - (a1.x - b1.x) * ka};
    if (aVertical) return {a1.x, b1.y - (b1.x - a1.x) * kb};
    // This must follow the vertical branches: a placeholder slope of 0 would otherwise equal a
    // horizontal line's real 0 and report perpendicular lines as parallel.
    if (ka == kb) return NoPoint;
    // Solves a1.y + ka(x - a1.x) = b1.y + kb(x - b1.x) for x. With a through (0,0) at slope 1 and
    // b through (0,4) at slope -1, x = 4 / 2 = 2 and y = 2.
    const float x = (b1.y + a1.x * ka - b1.x * kb - a1.y) / (ka - kb);
    return {x, a1.y + ka * x - ka * a1.x};
}

Vector2 GeoUtils::FindVerticalPoint(Vector2 a1, Vector2 a2, Vector2 b) {
    if (a1 == a2) return a1;
    if (isVertical(a1, a2)) return {a1.x, b.y};
    const float k = (a2.y - a1.y) / (a2.x - a1.x);
    // The divisor is at least 1, so it needs no guard. For the line (0,0)-(2,2) and b = (2,0), k =
    // 1 and x = 2 / 2 = 1, giving the foot (1,1).
    const float x = (b.x + k * (b.y - a1.y) + a1.x * k * k) / (k * k + 1);
    return {x, a1.y + k * (x - a1.x)};
}

float GeoUtils::DisPointToLine(Vector2 a1, Vector2 a2, Vector2 b) {
    if (a1 == a2) return Vector2::Distance(a1, b);
    if (isVertical(a1, a2)) return std::fabs(b.x - a1.x);
    const float k = (a1.y - a2.y) / (a1.x - a2.x);
    const float c = a1.y - k * a1.x;
    return std::fabs(k * b.x + c - b.y) / std::sqrt(k * k + 1);
}

Vector2 GeoUtils::NearPointToLineSegment(Vector2 a1, Vector2 a2, Vector2 b) {
    const Vector2 foot = FindVerticalPoint(a1, a2, b);
    // The foot is on the line by construction, so the box test suffices. For (0,0)-(4,0) and b =
    // (6,3) the foot (6,0) falls outside, and the nearer end (4,0) is returned.
    if (onSegment(foot, a1, a2)) return foot;
    return Vector2::Distance(b, a2) < Vector2::Distance(b, a1) ? a2 : a1;
}

float GeoUtils::DisPointToLineSegment(Vector2 a1, Vector2 a2, Vector2 b) {
    return Vector2::Distance(b, NearPointToLineSegment(a1, a2, b));
}

bool GeoUtils::IsCross(Vector2 a1, Vector2 a2, Vector2 a3, const Engine::Rect& b) {
    if (b.Contains(a1) && b.Contains(a2) && b.Contains(a3)) return true;
    const float minX = std::min({a1.x, a2.x, a3.x}), minY = std::min({a1.y, a2.y, a3.y});
    const Engine::Rect box(minX, minY, std::max({a1.x, a2.x, a3.x}) - minX, std::max({a1.y, a2.y, a3.y}) - minY);
    const Vector2 corners[4] = {{b.xMin(), b.yMin()}, {b.xMin(), b.yMax()}, {b.xMax(), b.yMin()}, {b.xMax(), b.yMax()}};
    if (std::none_of(std::begin(corners), std::end(corners), [&](Vector2 c) { return box.Contains(c); })) return false;
    const Vector2 rectCorners[4] = {{b.x, b.y}, {b.x + b.width, b.y}, {b.x, b.y + b.height}, {b.x + b.width, b.y + b.height}};
    // Each edge with its opposite vertex: the rectangle wholly on the other side separates them.
    const Vector2 edges[3][3] = {{a1, a2, a3}, {a2, a3, a1}, {a3, a1, a2}};
    for (const auto& e : edges) {
        // The sign of s marks the triangle's side of this edge. All four products must be negative
        // to separate the shapes; a corner exactly on the edge line gives 0 and prevents it.
        const float s = SideValue(e[0], e[1], e[2]);
        if (std::all_of(std::begin(rectCorners), std::end(rectCorners),
                        [&](Vector2 c) { return s * SideValue(e[0], e[1], c) < 0; }))
            return false;
    }
    return true;
}

float GeoUtils::SideValue(Vector2 a1, Vector2 a2, Vector2 b) {
    return a1.y * a2.x - a1.x * a2.y + (a2.y - a1.y) * b.x + (a1.x - a2.x) * b.y;
}

float GeoUtils::SideValue(Vector3 a1, Vector3 a2, Vector3 b) { return SideValue(groundOf(a1), groundOf(a2), groundOf(b)); }

bool GeoUtils::IsSameSide(Vector2 a1, Vector2 a2, Vector2 b, Vector2 c) {
    // A point on the line gives a product of 0 and therefore counts as being on the same side as
    // any other point.
    return SideValue(a1, a2, b) * SideValue(a1, a2, c) >= 0;
}

bool GeoUtils::IsSameSide(Vector3 l1, Vector3 l2, Vector3 p1, Vector3 p2) {
    return SideValue(l1, l2, p1) * SideValue(l1, l2, p2) >= 0;
}

bool GeoUtils::PointInTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    // Each edge compares p with the vertex opposite it, so the winding order of a, b and c does
    // not matter.
    return IsSameSide(a, b, c, p) && IsSameSide(b, c, a, p) && IsSameSide(a, c, b, p);
}

Vector3 GeoUtils::LinePlaneCrossPoint(Vector3 point, Vector3 direct, Vector3 planeNormal, Vector3 planePoint) {
    const float length = direct.magnitude();
    const float normalLength = planeNormal.magnitude();
    // The negated comparisons also catch NaN, for which every ordering test is false.
    if (!(length > 1e-5f) || !(normalLength > 0)) return EngineUtils::NullVector3;
    const Vector3 d = direct / length;
    const float facing = Vector3::Dot(planeNormal, d);
    // The tolerance scales with the normal's length, so the normal need not be a unit vector.
    if (!(std::fabs(facing) > 1e-6f * normalLength)) return EngineUtils::NullVector3;  // parallel
    // As d has unit length, t is a distance along it. From (0,10,0) straight down to y = 0, facing
    // is -1 and t = -10 / -1 = 10. A negative t is accepted, so a plane behind the point is met
    // too.
    const float t = Vector3::Dot(planeNormal, planePoint - point) / facing;
    return point + d * t;
}

Vector3 GeoUtils::ScreenPosToPlanePos(const Engine::Camera* camera, Vector3 screenPos, float planeY) {
    if (!camera || camera->isDestroyed()) return EngineUtils::NullVector3;
    auto object = camera->gameObject();
    if (!object) return EngineUtils::NullVector3;
    const Vector3 w = camera->ScreenToWorldPoint({screenPos.x, screenPos.y, camera->nearClipPlane()});
    const Vector3 c = object->transform().position();
    Vector3 direction = w - c;
    const float length = direction.magnitude();
    // A direction too short to normalise becomes zero, which LinePlaneCrossPoint then answers with
    // NullVector3.
    direction = length > 1e-5f ? direction / length : Vector3{0, 0, 0};
    return LinePlaneCrossPoint(c, direction, {0, 1, 0}, {0, planeY, 0});
}

std::vector<Vector3> GeoUtils::ScreenToScenePoints(const Engine::Camera* camera) {
    const auto width = static_cast<float>(Engine::Screen::width());
    const auto height = static_cast<float>(Engine::Screen::height());
    // The corners go round the screen in order, so 0-1-2 and 2-3-0 split the quadrilateral along
    // one diagonal.
    Vector3 corners[4] = {ScreenPosToPlanePos(camera, {0, 0, 0}, 0), ScreenPosToPlanePos(camera, {0, height, 0}, 0),
                          ScreenPosToPlanePos(camera, {width, height, 0}, 0),
                          ScreenPosToPlanePos(camera, {width, 0, 0}, 0)};
    // NullVector3 holds finite numbers, so isfinite alone would let it through.
    for (const Vector3& c : corners)
        if (c == EngineUtils::NullVector3 || !std::isfinite(c.x) || !std::isfinite(c.z)) return {};
    float minX = corners[0].x, maxX = corners[0].x, minZ = corners[0].z, maxZ = corners[0].z;
    for (const Vector3& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minZ = std::min(minZ, c.z), maxZ = std::max(maxZ, c.z);
    }
    // Moving the corners outwards loosens the triangle tests near the edges. minX to maxZ keep
    // their earlier values, and the scan range below is taken from those.
    for (Vector3& c : corners) {
        if (c.x <= minX) c.x -= 1;
        if (c.z <= minZ) c.z -= 1;
        if (maxX <= c.x) c.x += 1;
        if (maxZ <= c.z) c.z += 1;
    }
    const float xStart = std::floor(minX), zStart = std::floor(minZ);
    const float xEnd = std::rint(maxX), zEnd = std::rint(maxZ);  // halves to the even integer
    // Two steps per unit on each axis: a 100 by 50 area gives 200 * 100 = 20000. Checking before
    // the loops bounds both their running time and the size of the list.
    const double cells = std::max(0.0, double(xEnd - xStart) * 2.0) * std::max(0.0, double(zEnd - zStart) * 2.0);
    if (cells > double(MaxScenePoints)) {
        Log::Error("ScreenToScenePoints: the screen covers about " + std::to_string(static_cast<long long>(cells)) +
                   " ground points, more than " + std::to_string(MaxScenePoints) + "; none are listed");
        return {};
    }
    std::vector<Vector3> points;
    for (float x = xStart; x < xEnd; x += 0.5f)
        for (float z = zStart; z < zEnd; z += 0.5f) {
            const Vector3 p{x, 0, z};
            if (PointInTriangle(p, corners[0], corners[1], corners[2]) || PointInTriangle(p, corners[2], corners[3], corners[0]))
                points.push_back(p);
        }
    return points;
}

Vector2 GeoUtils::Rotation2D(Vector2 p1, Vector2 p2, float angel) {
    const Vector2 d = p1 - p2;
    // The offset from p2 is rotated and then added back: (1,0) about the origin by a quarter turn
    // becomes (0,1).
    const float c = std::cos(angel), s = std::sin(angel);
    return {p2.x + d.x * c - d.y * s, p2.y + d.x * s + d.y * c};
}

float GeoUtils::Overlaps(const Engine::Rect& r1, const Engine::Rect& r2) {
    // Without this early return, rectangles apart on both axes would have two negative extents
    // whose product looks like a real area.
    if (!r1.Overlaps(r2)) return 0;
    return (std::min(r1.xMax(), r2.xMax()) - std::max(r1.xMin(), r2.xMin())) *
           (std::min(r1.yMax(), r2.yMax()) - std::max(r1.yMin(), r2.yMin()));
}

float GeoUtils::Angle(Vector2 from, Vector2 to) {
    const Vector2 d = to - from;
    const float n = d.magnitude();
    // Rounding can push the ratio just past 1, where acos gives NaN, hence the clamp; the length
    // check avoids dividing by zero.
    const float degrees = n < 1e-15f ? 0.0f : std::acos(std::clamp(d.x / n, -1.0f, 1.0f)) * 57.29578f;
    // acos cannot tell up from down, so the sign comes from d.y: (0,-1) gives 90 degrees and then
    // -π/2. Zero counts as positive, so pointing straight left gives +π.
    const float sign = d.y >= 0 ? 1.0f : -1.0f;
    return sign * degrees / 180.0f * kPi;
}

Vector2 GeoUtils::VectorLength(float angle, float length) { return {std::cos(angle) * length, std::sin(angle) * length}; }

} // namespace Tech::Vesk::Client::Utils
