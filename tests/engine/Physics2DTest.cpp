/*
 * Tests point queries against 2D colliders: which points lie inside a box or circle, and which
 * colliders a query returns in what order. A table of cases builds one shape at a time with its
 * own position, rotation and scale and probes points on both sides of its edge. The remaining
 * tests place several shapes and vary layers, switches, parents and sizes between queries, then
 * check that templates stay out of the world while their copies enter it.
 */
#include "engine/Physics2D.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"

namespace EngineTests {
namespace {

using Engine::BoxCollider2D;
using Engine::CircleCollider2D;
using Engine::Collider2D;
using Engine::GameObject;
using Engine::Physics2D;
using Engine::Vector2;
using Engine::Vector3;
using ::testing::ElementsAre;

// Makes an object with the given transform and adds a collider of type C to it, one unit in size
// unless the test changes it.
template <class C>
std::shared_ptr<C> Shape(const std::string& name, Vector3 position = {}, Vector3 euler = {}, Vector3 scale = {1, 1, 1}) {
    auto go = GameObject::Create(name);
    go->transform().setLocalPosition(position);
    go->transform().setLocalEulerAngles(euler);
    go->transform().setLocalScale(scale);
    auto collider = go->AddComponent<C>();
    // Throws because ASSERT macros work just in functions returning void; the exception fails the
    // test.
    if (!collider) throw std::logic_error("no collider");
    return collider;
}

struct PointCase {
    const char* label;
    // A function rather than a finished collider, since the table is built before the fixture has
    // a player to hold objects.
    std::function<void()> build;  // one collider
    std::vector<Vector2> inside, outside;
};

class PointOverlap : public PlayerFixture, public ::testing::WithParamInterface<PointCase> {};

// OverlapPoint returns null when nothing is hit, which the checks read as false. Points on the
// edge count as inside, such as (0.5, 0.5) for the unit box.
TEST_P(PointOverlap, FindsTheShapeAtItsPoints) {
    GetParam().build();
    for (Vector2 p : GetParam().inside) EXPECT_TRUE(Physics2D::OverlapPoint(p)) << "inside " << p.ToString();
    for (Vector2 p : GetParam().outside) EXPECT_FALSE(Physics2D::OverlapPoint(p)) << "outside " << p.ToString();
}

// The probes sit close to the computed edge. A unit box turned by 45 degrees reaches 0.707 along
// x, so 0.7 is in and 0.72 out. Tilted by 60 degrees about x, its half height looks like 0.5 * cos
// 60 = 0.25, between 0.2 and 0.3. A circle scaled by (1, 3) takes the larger factor in both
// directions: radius 1.5, so 1.4 is in and 1.6 out.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointOverlap,
    ::testing::Values(
        PointCase{"box", [] { Shape<BoxCollider2D>("it"); }, {{0, 0}, {0.5f, 0.5f}, {-0.5f, 0.2f}},
                  {{0.51f, 0}, {0, -0.6f}}},
        PointCase{"boxWithOffsetAndSize",
                  [] {
                      auto box = Shape<BoxCollider2D>("it", {10, 0, 0});
                      box->setOffset({1, 0});
                      // A negative width counts by its amount. The centre is 10 + 1 = 11, so the
                      // box spans 10 to 12 and 9.9 lies outside.
                      box->setSize({-2, 1});
                  },
                  {{10, 0}, {12, 0.5f}}, {{9.9f, 0}, {12.1f, 0}}},
        PointCase{"turnedBox", [] { Shape<BoxCollider2D>("it", {}, {0, 0, 45}); }, {{0.7f, 0}, {0, -0.7f}},
                  {{0.45f, 0.45f}, {0.72f, 0}}},
        PointCase{"scaledBox", [] { Shape<BoxCollider2D>("it", {}, {}, {2, 1, 1}); }, {{0.9f, 0}}, {{0, 0.6f}}},
        PointCase{"zPlaysNoPart", [] { Shape<BoxCollider2D>("it", {3, 3, -50}); }, {{3, 3}}, {{0, 0}}},
        PointCase{"tiltedBoxLooksShorter", [] { Shape<BoxCollider2D>("it", {}, {60, 0, 0}); }, {{0, 0.2f}},
                  {{0, 0.3f}}},
        PointCase{"flatBoxHasNoInside", [] { Shape<BoxCollider2D>("it", {}, {}, {0, 1, 1}); }, {}, {{0, 0}}},
        PointCase{"circle", [] { Shape<CircleCollider2D>("it"); }, {{0.5f, 0}, {0.3f, 0.3f}}, {{0.4f, 0.4f}}},
        PointCase{"circleGrowsWithTheLargerScale", [] { Shape<CircleCollider2D>("it", {}, {}, {1, 3, 1}); },
                  {{0, 1.4f}, {1.4f, 0}}, {{0, 1.6f}}},
        PointCase{"circleWithOffset",
                  [] {
                      auto circle = Shape<CircleCollider2D>("it", {}, {0, 0, 90});
                      circle->setOffset({1, 0});  // turned a quarter: the offset points up
                      // The centre is now (0, 1) and the top edge at 1.25, so (0, 1.2) is inside
                      // while the unturned place (1, 0) is not.
                      circle->setRadius(0.25f);
                  },
                  {{0, 1}, {0, 1.2f}}, {{1, 0}, {0, 0}}}),
    [](const auto& param) { return std::string(param.param.label); });

// A null entry or a collider without an object shows as "-", so unfilled buffer slots stay visible
// in a comparison.
std::vector<std::string> names(const std::vector<std::shared_ptr<Collider2D>>& colliders) {
    std::vector<std::string> out;
    for (const auto& c : colliders) {
        auto go = c ? c->gameObject() : nullptr;
        out.push_back(go ? go->name() : "-");
    }
    return out;
}

// This and the tests below use the fixture for its player alone; as TEST_F tests they have no
// parameter and must not call GetParam.
TEST_F(PointOverlap, ABufferHoldsTheFirstOverlapsInCreationOrder) {
    Shape<BoxCollider2D>("a");
    Shape<BoxCollider2D>("away", {5, 5, 0});
    Shape<CircleCollider2D>("b");
    Shape<BoxCollider2D>("c");
    std::array<std::shared_ptr<Collider2D>, 2> buffer;
    // Three shapes cover the origin, but the result is the number written, 2, not the number
    // found.
    EXPECT_EQ(Physics2D::OverlapPointNonAlloc({0, 0}, buffer), 2);
    EXPECT_THAT(names({buffer.begin(), buffer.end()}), ElementsAre("a", "b")) << "c is beyond the buffer";
    EXPECT_THAT(names(Physics2D::OverlapPointAll({0, 0})), ElementsAre("a", "b", "c"));
    EXPECT_THAT(names({Physics2D::OverlapPoint({0, 0})}), ElementsAre("a"));
    EXPECT_EQ(Physics2D::OverlapPointNonAlloc({0, 0}, std::span<std::shared_ptr<Collider2D>>()), 0);
}

TEST_F(PointOverlap, LayersAndSwitchesLimitTheOverlaps) {
    auto a = Shape<BoxCollider2D>("a");
    auto b = Shape<BoxCollider2D>("b");
    b->gameObject()->setLayer(8);
    // Bit 8 of the mask picks layer 8, where b was moved; the complement on the next line picks
    // the other layers, where a stayed.
    EXPECT_THAT(names(Physics2D::OverlapPointAll({0, 0}, 1 << 8)), ElementsAre("b"));
    EXPECT_THAT(names(Physics2D::OverlapPointAll({0, 0}, ~(1 << 8))), ElementsAre("a"));
    a->setEnabled(false);
    // A disabled collider also denies its own points, not just those asked through the world.
    EXPECT_FALSE(a->OverlapPoint({0, 0}));
    b->gameObject()->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    a->setEnabled(true);
    EXPECT_THAT(names(Physics2D::OverlapPointAll({0, 0})), ElementsAre("a")) << "re-enabled in its creation place";
    Engine::DestroyImmediate(a->gameObject());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
}

// Moved by its parent, the unit box spans 4.5 to 5.5 on x and leaves the origin. At a width of 20
// around x = 5 it spans -5 to 15 and covers the origin again.
TEST_F(PointOverlap, ShapesFollowTheirObjectsBetweenQueries) {
    auto parent = GameObject::Create("parent");
    auto box = Shape<BoxCollider2D>("box");
    box->gameObject()->SetParent(parent);
    EXPECT_TRUE(Physics2D::OverlapPoint({0, 0}));
    parent->transform().setLocalPosition({5, 0, 0});
    EXPECT_FALSE(Physics2D::OverlapPoint({0, 0}));
    EXPECT_TRUE(Physics2D::OverlapPoint({5, 0}));
    box->setSize({20, 1});
    EXPECT_TRUE(Physics2D::OverlapPoint({0, 0})) << "a new size counts at once";
}

TEST_F(PointOverlap, TemplatesAreNotInTheWorldButTheirCopiesAre) {
    auto tmpl = GameObject::CreateTemplate("tile");
    auto box = tmpl->AddComponent<BoxCollider2D>();
    ASSERT_TRUE(box);
    // The size matters to the proof: x = 1.5 lies within the 4 wide box but outside the default
    // one, so the hit below also shows that the size was copied.
    box->setSize({4, 4});
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 0}), nullptr);
    auto copy = Engine::Instantiate(tmpl);
    auto found = Physics2D::OverlapPoint({1.5f, 0});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->gameObject(), copy);
}

} // namespace
} // namespace EngineTests
