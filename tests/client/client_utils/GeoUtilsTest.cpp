/*
 * Checks plane geometry, angle conversion and camera-to-ground projection against results worked
 * out by hand. Many cases sit in local tables: a row holds inputs and the expected value, and one
 * loop feeds the rows to the function under test. The Near helpers compare vectors within a
 * tolerance but accept exact equality first, so the special values that mean "no result" can share
 * a table with ordinary points. The geometry and angle tests need no engine, while GroundTest sets
 * up a camera above the ground afresh for each of its tests.
 */
#include "client/client_utils/GeoUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/client_utils/AngleUtils.h"
#include "client/client_utils/EngineUtils.h"
#include "common/EngineFixture.h"
#include "common/LogCapture.h"
#include "engine/GameObject.h"

namespace Tech::Vesk::Client::Utils {
namespace {

using Engine::Rect;

constexpr float kPi = 3.1415927f;
// Stands in the tables wherever two lines or segments have no point in common, and is compared
// like any other expected point.
const Vector2 kNo = GeoUtils::NoPoint;

::testing::AssertionResult Near(Vector2 actual, Vector2 expected, float tolerance = 1e-5f) {
    // Equality must be tried first: infinity minus infinity is NaN, and NaN <= tolerance is false,
    // so two equal infinite vectors would fail the check below.
    if (actual == expected) return ::testing::AssertionSuccess();  // infinities too
    // The tolerance holds for each axis by itself, so a point may be about 1.4 tolerances away
    // along a diagonal and still pass.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString() << " is not " << expected.ToString();
}

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    // The same order as for Vector2 lets a row expecting EngineUtils::NullVector3 match by
    // equality. The default tolerance is ten times wider here.
    if (actual == expected) return ::testing::AssertionSuccess();
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString() << " is not " << expected.ToString();
}

// One row for both crossing tests: a1 to a2 and b1 to b2 are read as bounded segments by the first
// test and as endless lines by the second.
struct Lines {
    const char* name;
    Vector2 a1, a2, b1, b2;
    Vector2 expected;
};

// End points belong to a segment, so touching ends and a T count as crossings. Collinear segments
// that overlap share many points, and the result is an end point lying on the other segment: a
// from 1 to 3 and b from 0 to 2 share 1 to 2, and a1 = (1, 0) is expected.
TEST(GeoUtilsTest, SegmentsCrossWhereTheyShareAPoint) {
    const Lines cases[] = {
        {"an X", {0, 0}, {2, 2}, {0, 2}, {2, 0}, {1, 1}},
        {"touching ends", {0, 0}, {1, 1}, {1, 1}, {2, 0}, {1, 1}},
        {"a T", {0, 0}, {2, 0}, {1, 0}, {1, 5}, {1, 0}},
        {"parallel apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, kNo},
        {"short of each other", {0, 0}, {1, 0}, {2, -1}, {2, 1}, kNo},
        {"collinear, a1 on b", {1, 0}, {3, 0}, {0, 0}, {2, 0}, {1, 0}},
        {"collinear, b1 on a", {0, 0}, {2, 0}, {1, 0}, {3, 0}, {1, 0}},
        {"collinear, b2 on a", {0, 0}, {2, 0}, {3, 0}, {2, 0}, {2, 0}},
        {"collinear and apart", {0, 0}, {1, 0}, {5, 0}, {6, 0}, kNo},
        {"b a point on a", {0, 0}, {2, 2}, {1, 1}, {1, 1}, {1, 1}},
        {"b a point off a's segment", {0, 0}, {2, 2}, {3, 3}, {3, 3}, kNo},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(GeoUtils::FindLineSegmentCrossPoint(c.a1, c.a2, c.b1, c.b2), c.expected)) << c.name;
}

// Here the points only give a direction. The line b through (5, -1) and (5, -2) meets y = 0 at (5,
// 0), outside both pairs of points. Vertical lines have rows of their own because a slope would
// divide by zero: with a at x = 1 and b along y = x the answer is (1, 1).
TEST(GeoUtilsTest, LinesCrossUnlessParallel) {
    const Lines cases[] = {
        {"diagonals", {0, 0}, {1, 1}, {0, 1}, {1, 0}, {0.5f, 0.5f}},
        {"beyond the points", {0, 0}, {1, 0}, {5, -1}, {5, -2}, {5, 0}},
        {"a vertical", {1, 0}, {1, 5}, {0, 0}, {2, 2}, {1, 1}},
        {"b vertical", {0, 0}, {2, 2}, {1, 0}, {1, 5}, {1, 1}},
        {"both vertical", {0, 0}, {0, 1}, {1, 0}, {1, 1}, kNo},
        {"equal slopes", {0, 0}, {1, 2}, {0, 1}, {1, 3}, kNo},
    };
    for (const auto& c : cases) EXPECT_TRUE(Near(GeoUtils::FindCrossPoint(c.a1, c.a2, c.b1, c.b2), c.expected)) << c.name;
}

// Holds three answers for one point b, because the endless line and the bounded segment differ
// once the foot of the perpendicular falls outside a1 to a2.
struct PointAndLine {
    const char* name;
    Vector2 a1, a2, b;
    Vector2 foot;       // FindVerticalPoint
    float lineDistance; // DisPointToLine
    Vector2 nearest;    // NearPointToLineSegment
};

TEST(GeoUtilsTest, FeetDistancesAndNearestPoints) {
    // The point (2, 0) lies 2 / sqrt(2) from the line y = x, which is 2 * s, about 1.414.
    const float s = std::sqrt(0.5f);
    const PointAndLine cases[] = {
        {"above a horizontal segment", {0, 0}, {2, 0}, {1, 3}, {1, 0}, 3, {1, 0}},
        {"past its end", {0, 0}, {2, 0}, {5, 1}, {5, 0}, 1, {2, 0}},
        {"before its start", {0, 0}, {2, 0}, {-3, -1}, {-3, 0}, 1, {0, 0}},
        {"beside a diagonal", {0, 0}, {2, 2}, {2, 0}, {1, 1}, 2 * s, {1, 1}},
        {"on the line", {0, 0}, {2, 2}, {3, 3}, {3, 3}, 0, {2, 2}},
        // Vertical lines have no slope: the foot lies straight across.
        {"beside a vertical segment", {0, 0}, {0, 2}, {3, 1}, {0, 1}, 3, {0, 1}},
        {"past a vertical segment", {0, 0}, {0, 2}, {3, 5}, {0, 5}, 3, {0, 2}},
        {"a line through one point", {1, 1}, {1, 1}, {4, 5}, {1, 1}, 5, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(GeoUtils::FindVerticalPoint(c.a1, c.a2, c.b), c.foot));
        EXPECT_NEAR(GeoUtils::DisPointToLine(c.a1, c.a2, c.b), c.lineDistance, 1e-5f);
        EXPECT_TRUE(Near(GeoUtils::NearPointToLineSegment(c.a1, c.a2, c.b), c.nearest));
        // The segment distance has no column of its own; it must agree with the nearest point. For
        // "past its end" that is from (5, 1) to (2, 0), sqrt(10) or about 3.16, although the line
        // distance is 1.
        EXPECT_NEAR(GeoUtils::DisPointToLineSegment(c.a1, c.a2, c.b), Vector2::Distance(c.b, c.nearest), 1e-5f);
    }
    // The nearest point is the end (2, 0), leaving differences of 3 and 4 and so a distance of 5.
    // The line distance would be 4.
    EXPECT_NEAR(GeoUtils::DisPointToLineSegment({0, 0}, {2, 0}, {5, 4}), 5, 1e-6f);
}

TEST(GeoUtilsTest, SidesAndTriangles) {
    // The sign tells the side and the size is not held to 1. The expected values equal the negated
    // cross product of the direction and the offset to the point: 1 * 1 - 0 * 0 = 1 gives -1 here,
    // and 1 * -2 - 0 * 3 = -2 gives 2 in the next case.
    EXPECT_EQ(GeoUtils::SideValue(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)), -1) << "left of travel";
    EXPECT_EQ(GeoUtils::SideValue(Vector2(0, 0), Vector2(1, 0), Vector2(3, -2)), 2) << "right of travel";
    EXPECT_EQ(GeoUtils::SideValue(Vector2(0, 0), Vector2(1, 0), Vector2(7, 0)), 0);
    // With y dropped, the heights 9 and -4 change nothing and this is the first case again, on the
    // x-z plane.
    EXPECT_EQ(GeoUtils::SideValue(Vector3(0, 9, 0), Vector3(1, 9, 0), Vector3(0, -4, 1)), -1) << "z stands for y";
    EXPECT_TRUE(GeoUtils::IsSameSide(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(5, 2)));
    // A point on the line has side value 0 and counts as being on the same side as either
    // neighbour.
    EXPECT_TRUE(GeoUtils::IsSameSide(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(5, 0))) << "on the line";
    EXPECT_FALSE(GeoUtils::IsSameSide(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(5, -1)));
    EXPECT_FALSE(GeoUtils::IsSameSide(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)));

    // Seen from above the corners are (0, 0), (4, 0) and (0, 4), so the slanted edge is x + z = 4.
    // The point (2, 0, 2) lies on that edge and counts as inside, as do a corner and a point on
    // another edge; (3, 0, 3) has the sum 6 and is outside.
    const Vector3 a{0, 0, 0}, b{4, 0, 0}, c{0, 7, 4};  // y plays no part
    struct {
        Vector3 p;
        bool inside;
    } points[] = {{{1, 0, 1}, true}, {{2, 5, 0}, true}, {{2, 0, 2}, true}, {{0, 0, 0}, true}, {{3, 0, 3}, false}, {{-1, 0, 1}, false}};
    for (const auto& p : points) EXPECT_EQ(GeoUtils::PointInTriangle(p.p, a, b, c), p.inside) << p.p.ToString();
}

TEST(GeoUtilsTest, TrianglesAndRectangles) {
    const Rect rect(0, 0, 10, 10);
    EXPECT_TRUE(GeoUtils::IsCross({1, 1}, {5, 1}, {3, 4}, rect)) << "wholly inside";
    EXPECT_FALSE(GeoUtils::IsCross({20, 20}, {25, 20}, {22, 24}, rect)) << "its box holds no corner";
    // The slanted edge runs along x + y = 0, straight through the rectangle's corner, so bare
    // contact is enough for a crossing.
    EXPECT_TRUE(GeoUtils::IsCross({-5, -5}, {5, -5}, {-5, 5}, rect)) << "over the corner (0, 0)";
    // The box covers the corner (10, 10), but the edge from (9, 20) to (20, 9) keeps the rectangle out.
    EXPECT_FALSE(GeoUtils::IsCross({9, 20}, {20, 9}, {20, 20}, rect));

    // The result is the shared area, not a flag: both rectangles cover 1 to 2 on each axis, which
    // makes 1 * 1. In the next case the inner rectangle's own area, 1 * 2, is returned.
    EXPECT_EQ(GeoUtils::Overlaps(Rect(0, 0, 2, 2), Rect(1, 1, 2, 2)), 1);
    EXPECT_EQ(GeoUtils::Overlaps(Rect(0, 0, 4, 4), Rect(1, 1, 1, 2)), 2) << "one inside the other";
    EXPECT_EQ(GeoUtils::Overlaps(Rect(0, 0, 2, 2), Rect(2, 0, 2, 2)), 0) << "touching edges do not overlap";
    EXPECT_EQ(GeoUtils::Overlaps(Rect(0, 0, 2, 2), Rect(5, 5, 1, 1)), 0);
}

TEST(GeoUtilsTest, RotationsAnglesAndVectors) {
    EXPECT_TRUE(Near(GeoUtils::Rotation2D({1, 0}, {0, 0}, kPi / 2), {0, 1}));
    // The second argument is the centre: (2, 1) lies one unit right of (1, 1), and half a turn
    // takes it one unit left, to (0, 1).
    EXPECT_TRUE(Near(GeoUtils::Rotation2D({2, 1}, {1, 1}, kPi), {0, 1}));
    // Angles are in radians from the positive x axis, with downward directions negative. Two equal
    // points have no direction, and 0 is expected for them.
    struct {
        Vector2 from, to;
        float angle;
    } angles[] = {{{0, 0}, {-1, 0}, kPi},   {{0, 0}, {0, -1}, -kPi / 2}, {{3, 3}, {3, 3}, 0},
                  {{0, 0}, {1, 1}, kPi / 4}, {{1, 1}, {1, 5}, kPi / 2},   {{0, 0}, {1, 0}, 0}};
    for (const auto& a : angles) EXPECT_NEAR(GeoUtils::Angle(a.from, a.to), a.angle, 1e-6f) << a.to.ToString();
    EXPECT_TRUE(Near(GeoUtils::VectorLength(kPi / 2, 3), {0, 3}));
}

// The direction need not have unit length, and the line extends both ways. In "slanted" the height
// falls from 4 to 1 in three steps of (1, -1, 0), giving (3, 1, 0); in "away from the plane" the
// meeting point takes -2 steps. A direction that is too short, a parallel one or a zero normal
// gives NullVector3 instead of a division by nearly nothing.
TEST(GeoUtilsTest, LinesMeetPlanesOrGiveTheNullVector) {
    struct {
        const char* name;
        Vector3 point, direct, normal, planePoint, expected;
    } cases[] = {
        {"down onto the ground", {1, 5, 2}, {0, -3, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 2}},
        {"slanted", {0, 4, 0}, {1, -1, 0}, {0, 1, 0}, {0, 1, 0}, {3, 1, 0}},
        {"away from the plane: behind the start", {0, 2, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}},
        {"a tilted plane", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 0, 0}},
        {"too short a direction", {0, 5, 0}, {0, -1e-6f, 0}, {0, 1, 0}, {0, 0, 0}, EngineUtils::NullVector3},
        {"parallel to the plane", {0, 5, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, EngineUtils::NullVector3},
        {"no normal", {0, 5, 0}, {0, -1, 0}, {0, 0, 0}, {0, 0, 0}, EngineUtils::NullVector3},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(GeoUtils::LinePlaneCrossPoint(c.point, c.direct, c.normal, c.planePoint), c.expected)) << c.name;
}

TEST(AngleUtilsTest, ConversionsBetweenAnglesAndYRotations) {
    // Angles count in radians from the x axis and y rotations in degrees the other way round from
    // 90, so the rotation is 90 minus the angle in degrees: kPi gives 90 - 180 = -90. The inverse
    // and the two conversions in degrees follow the same rule.
    EXPECT_EQ(AngleUtils::AngleToYRotation(0), 90);
    EXPECT_NEAR(AngleUtils::AngleToYRotation(kPi / 2), 0, 1e-5f);
    EXPECT_NEAR(AngleUtils::AngleToYRotation(kPi), -90, 1e-5f);
    EXPECT_EQ(AngleUtils::YRotationToAngle(90), 0);
    EXPECT_NEAR(AngleUtils::YRotationToAngle(0), kPi / 2, 1e-6f);
    EXPECT_EQ(AngleUtils::EulerAngleToYRotation(30), 60);
    EXPECT_EQ(AngleUtils::YRotationToEulerAngle(60), 30);
    // Height is ignored: the differences in x and z are both 1, which makes 45 degrees, whatever
    // the 9 and -4 say.
    EXPECT_NEAR(AngleUtils::P2P2DAngle({1, 9, 1}, {2, -4, 2}), kPi / 4, 1e-6f) << "x and z";
    EXPECT_NEAR(AngleUtils::EulerAngle({0, 0}, {-1, 0}), kPi, 1e-6f);
    const Vector2 d = AngleUtils::DisTo2D(2, kPi);
    EXPECT_NEAR(d.x, -2, 1e-6f);
    EXPECT_NEAR(d.y, 0, 1e-6f);
}

TEST(AngleUtilsTest, NormalizingEulerAngles) {
    // Results lie in the half-open range from 0 up to 360, so 360 itself becomes 0. For example
    // 725 - 720 = 5, and -360.5 + 720 = 359.5.
    struct {
        float value, expected;
    } cases[] = {{-30, 330}, {360, 360}, {725, 5}, {0, 0}, {-720, 0}, {359.5f, 359.5f}, {-360.5f, 359.5f}, {1080, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(AngleUtils::NormalizeEulerAngle(c.value), c.expected) << c.value;
    // Neighbouring floats near 1e30 are about 7.6e22 apart, so adding 360 again and again would
    // never change the value.
    const float huge = AngleUtils::NormalizeEulerAngle(-1e30f);
    EXPECT_TRUE(huge >= 0 && huge < 360) << huge << ": a whole number of turns off, not a loop without end";
    // No whole number of turns brings an infinity into range, so the result is NaN, and a NaN
    // stays NaN.
    EXPECT_TRUE(std::isnan(AngleUtils::NormalizeEulerAngle(-std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(AngleUtils::NormalizeEulerAngle(std::numeric_limits<float>::quiet_NaN())));
}

// A camera 2.25 units above the ground looking straight down, 90 degrees
// wide, on a 100 x 100 screen: the screen's corners fall on (±2.25, ±2.25).
class GroundTest : public Testing::EngineFixture {
protected:
    void ConfigurePlayer(Engine::PlayerConfig& config) override {
        // A square screen makes the horizontal view angle equal to the vertical one, so both are
        // 90 degrees.
        config.screenWidth = 100;
        config.screenHeight = 100;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        go = Engine::GameObject::Create("eye");
        go->transform().setLocalPosition({0, 2.25f, 0});
        // A quarter turn about x points the view from +z down to -y. The top of the screen then
        // faces +z, and half the view reaches 2.25 * tan(45 degrees) = 2.25 units on the ground.
        go->transform().setLocalEulerAngles({90, 0, 0});
        camera = go->AddComponent<Engine::Camera>();
        camera->setFieldOfView(90);
    }
    std::shared_ptr<Engine::GameObject> go;
    std::shared_ptr<Engine::Camera> camera;
    Testing::LogCapture log;
};

TEST_F(GroundTest, ScreenPositionsMeetTheGroundPlane) {
    // The third screen component plays no part: 7 still gives the point below the camera.
    EXPECT_TRUE(Near(GeoUtils::ScreenPosToPlanePos(camera.get(), {50, 50, 7}, 0), {0, 0, 0}));
    EXPECT_TRUE(Near(GeoUtils::ScreenPosToPlanePos(camera.get(), {0, 0, 0}, 0), {-2.25f, 0, -2.25f}));
    // A plane at height 1.25 is only 1 unit below the camera, so the corner falls at 1 instead of
    // 2.25.
    EXPECT_TRUE(Near(GeoUtils::ScreenPosToPlanePos(camera.get(), {100, 100, 0}, 1.25f), {1, 1.25f, 1}));
    EXPECT_EQ(GeoUtils::ScreenPosToPlanePos(nullptr, {0, 0, 0}, 0), EngineUtils::NullVector3);
}

TEST_F(GroundTest, TheScreensFootprintIsAGridOfHalfUnits) {
    // Corners at ±2.25 widened to ±3.25; x and z from floor(-2.25) = -3 up
    // to below round(2.25) = 2, in halves: 10 x 10 points, all inside.
    const auto points = GeoUtils::ScreenToScenePoints(camera.get());
    // The size has to be asserted before front(), back() and points[1], which are undefined on a
    // list that is too short.
    ASSERT_EQ(points.size(), 100u);
    EXPECT_EQ(points.front(), Vector3(-3, 0, -3));
    EXPECT_EQ(points[1], Vector3(-3, 0, -2.5f)) << "z runs inside x";
    EXPECT_EQ(points.back(), Vector3(1.5f, 0, 1.5f));
    EXPECT_TRUE(GeoUtils::ScreenToScenePoints(nullptr).empty());
}

TEST_F(GroundTest, AFootprintReachingTheHorizonIsRefused) {
    // Tilted so that the top corners' rays run almost level: the ground
    // they reach lies thousands of units away.
    go->transform().setLocalEulerAngles({29.9f, 0, 0});
    camera->setFieldOfView(60);
    EXPECT_TRUE(GeoUtils::ScreenToScenePoints(camera.get()).empty());
    EXPECT_TRUE(log.ContainsPart(Logger::VeskLogType::Error, "ScreenToScenePoints: the screen covers about "));
}

} // namespace
} // namespace Tech::Vesk::Client::Utils
