#pragma once
// GeoUtils: plane geometry for game code, in single precision: line and
// segment crossings, distances, side tests, point in triangle, a triangle
// and rectangle overlap test, rotation, rectangle overlap area, angles, and
// screen positions projected onto the horizontal ground plane. Angles are
// radians. The 3D operations work in the ground plane: x and z, y ignored.
//
// Values where the arithmetic has none (chosen so that no infinity or NaN
// travels on from a degenerate input):
//   - NoPoint, both components +infinity, when two segments or lines do
//     not cross (the one infinity callers test for);
//   - a vertical line a1a2 (equal x) in the slope-based operations is
//     handled as the vertical line it is: FindVerticalPoint gives
//     (a1.x, b.y), DisPointToLine |b.x - a1.x|; a line through two equal
//     points stands for that point (foot a1, distance |b - a1|);
//   - LinePlaneCrossPoint, ScreenPosToPlanePos: EngineUtils::NullVector3
//     ("no position", the lowest float in every component) when the
//     direction is shorter than 1e-5, the line runs parallel to the plane
//     (|n · d| <= 1e-6 |n|) or the normal is zero;
//   - ScreenToScenePoints: an empty list when a screen corner has no point
//     on the ground, and (with an error) when the screen covers more than
//     MaxScenePoints grid points.

#include <limits>
#include <vector>

#include "client/core/Vectors.h"
#include "engine/Camera.h"
#include "engine/Rect.h"

namespace Tech::Vesk::Client::Utils {

class GeoUtils {
public:
    GeoUtils() = delete;

    /// Both components +infinity: "the segments or lines do not cross".
    static constexpr Vector2 NoPoint{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    /// The most grid points ScreenToScenePoints looks at.
    static constexpr long MaxScenePoints = 1L << 20;

    /// Where segments a1a2 and b1b2 cross; touching counts. Collinear
    /// segments that share points give the first of a1, b1, b2 that lies
    /// on the other segment; NoPoint when they do not cross.
    static Vector2 FindLineSegmentCrossPoint(Vector2 a1, Vector2 a2, Vector2 b1, Vector2 b2);
    /// Where the infinite lines through a1a2 and b1b2 cross; NoPoint when
    /// they are parallel (both vertical, or of equal slope).
    static Vector2 FindCrossPoint(Vector2 a1, Vector2 a2, Vector2 b1, Vector2 b2);
    /// The foot of the perpendicular from b to the line a1a2.
    static Vector2 FindVerticalPoint(Vector2 a1, Vector2 a2, Vector2 b);
    /// The distance from b to the infinite line a1a2.
    static float DisPointToLine(Vector2 a1, Vector2 a2, Vector2 b);
    /// The distance from b to the segment a1a2.
    static float DisPointToLineSegment(Vector2 a1, Vector2 a2, Vector2 b);
    /// The point of the segment a1a2 nearest to b: the foot of the
    /// perpendicular when it lies on the segment, else the nearer end (a1
    /// on a tie).
    static Vector2 NearPointToLineSegment(Vector2 a1, Vector2 a2, Vector2 b);
    /// Whether triangle a1a2a3 and rectangle `b` overlap (an approximate
    /// test: bounding boxes, then separating edges).
    static bool IsCross(Vector2 a1, Vector2 a2, Vector2 a3, const Engine::Rect& b);

    /// a1.y·a2.x − a1.x·a2.y + (a2.y − a1.y)·b.x + (a1.x − a2.x)·b.y:
    /// positive right of the direction a1→a2 (y up), zero on the line.
    static float SideValue(Vector2 a1, Vector2 a2, Vector2 b);
    /// The same in the ground plane (z for y).
    static float SideValue(Vector3 a1, Vector3 a2, Vector3 b);
    /// Whether b and c lie on the same side of a1→a2 (or on it).
    static bool IsSameSide(Vector2 a1, Vector2 a2, Vector2 b, Vector2 c);
    static bool IsSameSide(Vector3 l1, Vector3 l2, Vector3 p1, Vector3 p2);
    /// Whether p lies in triangle abc of the ground plane, border included.
    static bool PointInTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c);

    /// Where the camera's ray through a screen position (its z ignored)
    /// meets the plane y = planeY.
    static Vector3 ScreenPosToPlanePos(const Engine::Camera* camera, Vector3 screenPos, float planeY);
    /// Where the line through `point` along `direct` meets the plane through
    /// `planePoint` with normal `planeNormal`.
    static Vector3 LinePlaneCrossPoint(Vector3 point, Vector3 direct, Vector3 planeNormal, Vector3 planePoint);
    /// The points (x, 0, z), x and z in steps of 0.5, of the ground that the
    /// screen covers, widened by one unit at the edges; x outer, z inner.
    static std::vector<Vector3> ScreenToScenePoints(const Engine::Camera* camera);

    /// p1 turned about p2 by `angel` radians, counter-clockwise.
    static Vector2 Rotation2D(Vector2 p1, Vector2 p2, float angel);
    /// The area of the overlap of two rectangles, 0 when they do not overlap.
    static float Overlaps(const Engine::Rect& r1, const Engine::Rect& r2);
    /// The direction of to − from in (−π, π]; 0 for equal points.
    static float Angle(Vector2 from, Vector2 to);
    /// (cos(angle)·length, sin(angle)·length).
    static Vector2 VectorLength(float angle, float length);

private:
    static bool onSegment(Vector2 p, Vector2 s1, Vector2 s2);
};

} // namespace Tech::Vesk::Client::Utils
