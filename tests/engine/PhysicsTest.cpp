/*
 * Checks ray casts against box and sphere colliders in a running player. One parameterised test
 * places a single collider, casts one ray from the table and compares distance, normal and point.
 * The tests after it build small scenes by hand for what one collider cannot show: the order of
 * hits, filtering, parent transforms and copies. Each test starts with a fresh player from the
 * fixture, so colliders from one test cannot be hit in the next.
 */
#include "engine/Physics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"

namespace EngineTests {
namespace {

using Engine::BoxCollider;
using Engine::GameObject;
using Engine::Physics;
using Engine::Ray;
using Engine::RaycastHit;
using Engine::SphereCollider;
using Engine::Vector3;
using ::testing::ElementsAre;

// Compares each axis separately with an absolute tolerance. A NaN component makes its comparison
// false, so it fails the match.
MATCHER_P(Near, expected, "") {
    return std::abs(arg.x - expected.x) < 1e-3f && std::abs(arg.y - expected.y) < 1e-3f &&
           std::abs(arg.z - expected.z) < 1e-3f;
}

// Throws instead of using ASSERT, which gtest allows only in functions returning void. Many
// callers drop the returned pointer and still expect a hit, so the object has to stay alive
// without them.
template <class C>
std::shared_ptr<C> Shape(const std::string& name, Vector3 position, Vector3 euler = {}, Vector3 scale = {1, 1, 1}) {
    auto go = GameObject::Create(name);
    go->transform().setLocalPosition(position);
    go->transform().setLocalEulerAngles(euler);
    go->transform().setLocalScale(scale);
    auto collider = go->AddComponent<C>();
    if (!collider) throw std::logic_error("no collider");
    return collider;
}

// Since it starts at z = -10 and runs along +z, a surface at depth z is hit at distance z + 10:
// the front of a unit box at the origin, z = -0.5, gives 9.5.
const Ray kForward{{0, 0, -10}, {0, 0, 1}};

struct HitCase {
    const char* label;
    // A function and not a ready object, because the table is built before SetUp has started a
    // player.
    std::function<void()> build;  // makes one collider named "it"
    Ray ray;
    bool hits;
    // Worked example for "sphereOffCentre": the ray passes 0.3 below the centre of a sphere of
    // radius 0.5, so it enters sqrt(0.25 - 0.09) = 0.4 before the centre, at 9.6. The normal is
    // (0, -0.3, -0.4) / 0.5. When hits is false, distance and normal are not looked at.
    float distance;
    Vector3 normal;
};

// WithParamInterface only adds the parameter, so the plain TEST_F tests below can share this
// fixture, but they must not call GetParam().
class RayHits : public PlayerFixture, public ::testing::WithParamInterface<HitCase> {};

TEST_P(RayHits, AgainstOneCollider) {
    GetParam().build();
    auto hits = Physics::RaycastAll(GetParam().ray);
    // Has to be an ASSERT: the lines below read hits[0], which does not exist in an empty result.
    ASSERT_EQ(hits.size(), GetParam().hits ? 1u : 0u);
    if (!GetParam().hits) return;
    EXPECT_NEAR(hits[0].distance, GetParam().distance, 1e-3f);
    EXPECT_THAT(hits[0].normal, Near(GetParam().normal));
    EXPECT_THAT(hits[0].point, Near(GetParam().ray.GetPoint(GetParam().distance)));
    EXPECT_EQ(hits[0].gameObject()->name(), "it");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RayHits,
    ::testing::Values(
        HitCase{"box", [] { Shape<BoxCollider>("it", {0, 0, 0}); }, kForward, true, 9.5f, {0, 0, -1}},
        HitCase{"scaledBox", [] { Shape<BoxCollider>("it", {0, 0, 0}, {}, {2, 2, 2}); }, kForward, true, 9.0f,
                {0, 0, -1}},
        HitCase{"boxWithCentreAndSize",
                [] {
                    auto box = Shape<BoxCollider>("it", {0, 0, 0});
                    box->setCenter({0, 0, 3});
                    // A negative size counts by its magnitude: depth 4 around z = 3 puts the front
                    // face at z = 1, hence distance 11.
                    box->setSize({1, 1, -4});
                },
                kForward, true, 11.0f, {0, 0, -1}},
        HitCase{"turnedBox", [] { Shape<BoxCollider>("it", {0, 0, 0}, {0, 45, 0}); }, Ray{{0.2f, 0, -10}, {0, 0, 1}},
                true, 9.4935f, {0.7071f, 0, -0.7071f}},
        HitCase{"boxFromTheSide", [] { Shape<BoxCollider>("it", {0, 0, 0}); }, Ray{{5, 0.2f, 0}, {-1, 0, 0}}, true, 4.5f,
                {1, 0, 0}},
        HitCase{"boxBesideTheRay", [] { Shape<BoxCollider>("it", {5, 0, 0}); }, kForward, false, 0, {}},
        HitCase{"boxBehindTheOrigin", [] { Shape<BoxCollider>("it", {0, 0, -20}); }, kForward, false, 0, {}},
        HitCase{"rayFromInsideTheBox", [] { Shape<BoxCollider>("it", {0, 0, -10}); }, kForward, false, 0, {}},
        HitCase{"flatBox", [] { Shape<BoxCollider>("it", {0, 0, 0}, {}, {0, 1, 1}); }, kForward, false, 0, {}},
        HitCase{"sphere", [] { Shape<SphereCollider>("it", {0, 0, 0}); }, kForward, true, 9.5f, {0, 0, -1}},
        HitCase{"sphereGrowsWithTheLargestScale", [] { Shape<SphereCollider>("it", {0, 0, 0}, {}, {1, 3, 1}); },
                kForward, true, 8.5f, {0, 0, -1}},
        HitCase{"sphereOffCentre",
                [] { Shape<SphereCollider>("it", {0, 0, 0})->setCenter({0, 0.3f, 0}); }, kForward, true, 9.6f,
                {0, -0.6f, -0.8f}},
        HitCase{"sphereMissed", [] { Shape<SphereCollider>("it", {0, 0.6f, 0}); }, kForward, false, 0, {}},
        HitCase{"rayFromInsideTheSphere", [] { Shape<SphereCollider>("it", {0, 0, -10}); }, kForward, false, 0, {}}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(RayHits, AllHitsComeNearestFirst) {
    Shape<BoxCollider>("far", {0, 0, 5});
    Shape<SphereCollider>("near", {0, 0, 0});
    Shape<BoxCollider>("middle", {0, 0, 2});
    // Same place as "middle", so both are hit at 11.5; the expected order lets the one created
    // first come first.
    Shape<BoxCollider>("tie", {0, 0, 2});
    std::vector<std::string> names;
    for (const auto& hit : Physics::RaycastAll(kForward)) names.push_back(hit.gameObject()->name());
    EXPECT_THAT(names, ElementsAre("near", "middle", "tie", "far"));

    RaycastHit nearest;
    ASSERT_TRUE(Physics::Raycast(kForward, nearest));
    EXPECT_EQ(nearest.gameObject()->name(), "near");
}

TEST_F(RayHits, DistanceLayersAndSwitchesLimitTheHits) {
    auto box = Shape<BoxCollider>("box", {0, 0, 0});
    EXPECT_EQ(Physics::RaycastAll(kForward, 9.0f).size(), 0u);
    // The front face is at exactly 9.5, so this pins the maximum distance as inclusive.
    EXPECT_EQ(Physics::RaycastAll(kForward, 9.5f).size(), 1u);

    box->gameObject()->setLayer(3);
    // The mask has one bit per layer: with bit 3 cleared the box is skipped, with only bit 3 set
    // it is found.
    EXPECT_EQ(Physics::RaycastAll(kForward, 100, ~(1 << 3)).size(), 0u);
    EXPECT_EQ(Physics::RaycastAll(kForward, 100, 1 << 3).size(), 1u);

    box->setEnabled(false);
    EXPECT_EQ(Physics::RaycastAll(kForward).size(), 0u);
    box->setEnabled(true);
    box->gameObject()->SetActive(false);
    EXPECT_EQ(Physics::RaycastAll(kForward).size(), 0u);
    // The box must be active again here, or the next check would see no hits for the wrong reason.
    box->gameObject()->SetActive(true);
    EXPECT_EQ(Physics::RaycastAll(Ray{{0, 0, -10}, {0, 0, 0}}).size(), 0u) << "a ray without direction";
    EXPECT_EQ(Physics::RaycastAll(Ray{{0, 0, -10}, {0, 0, 7}}).size(), 1u) << "any length of direction";
}

TEST_F(RayHits, ChildrenFollowTheirParents) {
    auto parent = GameObject::Create("parent");
    parent->transform().setLocalPosition({0, 0, 5});
    parent->transform().setLocalScale({1, 1, 4});
    auto child = Shape<BoxCollider>("child", {0, 0, 0});
    // The child keeps its local values and so takes on the parent's offset and stretch. Had it
    // kept its place in the world, the hit would be at 9.5.
    child->gameObject()->SetParent(parent, false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_NEAR(hit.distance, 13.0f, 1e-3f);  // the box spans z 3..7
}

TEST_F(RayHits, CopiesKeepTheirShapes) {
    auto original = Shape<SphereCollider>("ball", {0, 0, 0});
    original->setRadius(2.0f);
    original->setCenter({0, 0, 1});
    auto copy = Engine::Instantiate(original->gameObject());
    auto copied = copy->GetComponent<SphereCollider>();
    ASSERT_TRUE(copied);
    EXPECT_FLOAT_EQ(copied->radius(), 2.0f);
    EXPECT_THAT(copied->center(), Near(Vector3{0, 0, 1}));
}

} // namespace
} // namespace EngineTests
