/*
 * Checks the tree of GameObjects: child order, reparenting, activation, lookup by path, and how
 * positions, rotations and scales combine from parent to child. Lifecycle tests attach Recorder
 * components that write to one shared journal, then compare the exact sequence of calls. The
 * parameterized suites build a chain of nodes from a table, root first, and measure the last node
 * against numbers worked out by hand. Tests clear the journal after their set-up where only later
 * calls matter.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "PlayerFixture.h"
#include "TestComponents.h"
#include "engine/GameObject.h"

namespace EngineTests {
namespace {

using Engine::GameObject;
using Engine::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Compares each component with a tolerance of 1e-4, since rotations through sines and cosines do
// not give exact zeros and ones. A NaN component fails the match, because comparisons with NaN are
// false.
MATCHER_P(Near, expected, "") {
    return std::abs(arg.x - expected.x) < 1e-4f && std::abs(arg.y - expected.y) < 1e-4f &&
           std::abs(arg.z - expected.z) < 1e-4f;
}

std::vector<std::string> childNames(const GameObject& go) {
    std::vector<std::string> names;
    for (int i = 0; i < go.childCount(); ++i) names.push_back(go.GetChild(i)->name());
    return names;
}

class Hierarchy : public PlayerFixture {
protected:
    // Receives entries of the form "name:Event" from the recorders that are given its address.
    Journal journal;
};

TEST_F(Hierarchy, ChildrenKeepTheirOrderAndSiblingIndices) {
    auto root = GameObject::Create("root");
    for (const char* name : {"a", "b", "c"}) GameObject::Create(name)->SetParent(root);
    EXPECT_THAT(childNames(*root), ElementsAre("a", "b", "c"));
    EXPECT_EQ(root->GetChild(2)->siblingIndex(), 2);
    EXPECT_EQ(root->GetChild(0)->parent(), root);

    // Moving c to the front shifts a and b back by one. The index 99 then puts it behind both
    // again instead of failing.
    root->GetChild(2)->setSiblingIndex(0);
    EXPECT_THAT(childNames(*root), ElementsAre("c", "a", "b"));
    root->GetChild(0)->setSiblingIndex(99);  // clamped
    EXPECT_THAT(childNames(*root), ElementsAre("a", "b", "c"));

    auto b = root->GetChild(1);
    b->SetParent(nullptr);
    EXPECT_THAT(childNames(*root), ElementsAre("a", "c"));
    EXPECT_EQ(b->parent(), nullptr);
    // Roots have sibling indices too. The detached b does not regain an old place but goes behind
    // root, which gives it index 1.
    EXPECT_EQ(root->siblingIndex(), 0);
    EXPECT_EQ(b->siblingIndex(), 1);  // appended to the scene's roots
}

TEST_F(Hierarchy, ChildIndexOutOfRangeThrows) {
    auto root = GameObject::Create("root");
    GameObject::Create("a")->SetParent(root);
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared, with both
    // the index and the child count in it.
    try {
        root->GetChild(1);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "child index 1 is out of range (1 children)");
    }
    EXPECT_THROW(root->GetChild(-1), std::out_of_range);
}

TEST_F(Hierarchy, SetParentRefusesCyclesAndDestroyedParents) {
    auto root = GameObject::Create("root");
    auto child = GameObject::Create("child");
    child->SetParent(root);

    // A refusal is a false return plus a logged error, not an exception, and the old parent stays
    // in place. Making an object its own parent counts as a cycle as well.
    EXPECT_FALSE(root->SetParent(child));
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error,
                                     "Can't set the parent of 'root' to 'child': it lies in its own subtree"));
    EXPECT_FALSE(root->SetParent(root));
    EXPECT_EQ(root->parent(), nullptr);

    auto gone = GameObject::Create("gone");
    // No frame is stepped after this, so the object must count as destroyed from the call on.
    Engine::Destroy(gone);
    EXPECT_FALSE(child->SetParent(gone));
    EXPECT_TRUE(engineLog().Contains("Can't set the parent of 'child': the new parent is destroyed"));
    EXPECT_EQ(child->parent(), root);
}

// Local placement of one node. Rotation and scale default to none, so table rows can give a
// position alone.
struct Placement {
    Vector3 position;
    Vector3 euler{0, 0, 0};
    Vector3 scale{1, 1, 1};
};

struct ChainCase {
    const char* label;
    std::vector<Placement> chain;  // root first; the last one is measured
    Vector3 expectedWorld;
};

// Runs each test below once for every row of the table, under a fresh player.
class WorldPosition : public PlayerFixture, public ::testing::WithParamInterface<ChainCase> {
protected:
    // Creates the chain root first and returns the last node. The parent pointer is null on the
    // first pass, which leaves that node a root. Parenting with false keeps local values as they
    // are, and the setters after it then write the placement of the row.
    std::shared_ptr<GameObject> build() {
        std::shared_ptr<GameObject> parent;
        for (const Placement& p : GetParam().chain) {
            auto go = GameObject::Create("node");
            go->SetParent(parent, false);
            go->transform().setLocalPosition(p.position);
            go->transform().setLocalEulerAngles(p.euler);
            go->transform().setLocalScale(p.scale);
            parent = go;
        }
        return parent;
    }
};

TEST_P(WorldPosition, ComposesThroughTheParentChain) {
    auto leaf = build();
    EXPECT_THAT(leaf->transform().position(), Near(GetParam().expectedWorld));
}

// The reverse of the test above: from the expected world position the setter must find the local
// one again. Zeroing the local position first makes sure that a setter without effect cannot pass,
// as every measured node has a nonzero local position.
TEST_P(WorldPosition, SettingTheWorldPositionSolvesForTheLocalOne) {
    auto leaf = build();
    const Vector3 local = leaf->transform().localPosition();
    leaf->transform().setLocalPosition({0, 0, 0});
    leaf->transform().setPosition(GetParam().expectedWorld);
    EXPECT_THAT(leaf->transform().localPosition(), Near(local));
}

TEST_P(WorldPosition, InverseTransformPointUndoesTransformPoint) {
    auto leaf = build();
    const Vector3 p{0.5f, -2.0f, 3.0f};
    EXPECT_THAT(leaf->transform().InverseTransformPoint(leaf->transform().TransformPoint(p)), Near(p));
}

// A point is scaled, then rotated, then moved by each parent in turn. In "all", {1, 0, 0} becomes
// {2, 0, 0}, then {0, 2, 0} after 90 degrees about Z, then {10, 2, 0}. In "grandchild", the middle
// node gives {0, 1, 0} + {1, 0, 0} = {1, 1, 0}, and the root doubles it and adds 5 in z. "XthenY"
// and "ZthenY" pin the order of the angles: Y is applied last. Labels become test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldPosition,
    ::testing::Values(
        ChainCase{"root", {{{1, 2, 3}}}, {1, 2, 3}},
        ChainCase{"translated", {{{10, 0, 0}}, {{1, 0, 0}}}, {11, 0, 0}},
        ChainCase{"scaled", {{{0, 0, 0}, {0, 0, 0}, {2, 3, 4}}, {{1, 1, 1}}}, {2, 3, 4}},
        ChainCase{"rotZ", {{{0, 0, 0}, {0, 0, 90}}, {{1, 0, 0}}}, {0, 1, 0}},
        ChainCase{"rotY", {{{0, 0, 0}, {0, 90, 0}}, {{0, 0, 1}}}, {1, 0, 0}},
        ChainCase{"rotX", {{{0, 0, 0}, {90, 0, 0}}, {{0, 1, 0}}}, {0, 0, 1}},
        ChainCase{"XthenY", {{{0, 0, 0}, {90, 90, 0}}, {{0, 1, 0}}}, {1, 0, 0}},
        ChainCase{"ZthenY", {{{0, 0, 0}, {0, 90, 90}}, {{1, 0, 0}}}, {0, 1, 0}},
        ChainCase{"all", {{{10, 0, 0}, {0, 0, 90}, {2, 2, 2}}, {{1, 0, 0}}}, {10, 2, 0}},
        ChainCase{"grandchild",
                  {{{0, 0, 5}, {0, 0, 0}, {2, 2, 2}}, {{1, 0, 0}, {0, 0, 90}}, {{1, 0, 0}}},
                  {2, 2, 5}},
        ChainCase{"ownRotationDoesNotMoveIt", {{{3, 0, 0}}, {{1, 0, 0}, {0, 0, 90}, {5, 5, 5}}}, {4, 0, 0}}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(Hierarchy, ReparentingKeepsTheWorldOrTheLocalPosition) {
    struct Case {
        bool worldPositionStays;
        Vector3 expectedLocal;
        Vector3 expectedWorld;
    };
    // The parent sits at 2 with scale 2 and the child at world 5. Keeping the world position gives
    // a local x of (5 - 2) / 2 = 1.5. Keeping the local 5 gives a world x of 2 + 2 * 5 = 12.
    for (const Case& c : {Case{true, {1.5f, 0, 0}, {5, 0, 0}}, Case{false, {5, 0, 0}, {12, 0, 0}}}) {
        auto parent = GameObject::Create("parent");
        parent->transform().setLocalPosition({2, 0, 0});
        parent->transform().setLocalScale({2, 2, 2});
        auto child = GameObject::Create("child");
        child->transform().setPosition({5, 0, 0});

        child->SetParent(parent, c.worldPositionStays);
        EXPECT_THAT(child->transform().localPosition(), Near(c.expectedLocal)) << c.worldPositionStays;
        EXPECT_THAT(child->transform().position(), Near(c.expectedWorld)) << c.worldPositionStays;
    }
}

// With a scale of 0 in x no local position can reach world x = 7, so there is nothing to solve.
// The setter must then leave all three components alone, even y and z, which could be solved by
// themselves.
TEST_F(Hierarchy, ZeroScaleParentLeavesTheLocalPositionAlone) {
    auto parent = GameObject::Create("parent");
    parent->transform().setLocalScale({0, 1, 1});
    auto child = GameObject::Create("child");
    child->SetParent(parent, false);
    child->transform().setLocalPosition({1, 2, 3});
    child->transform().setPosition({7, 7, 7});
    EXPECT_EQ(child->transform().localPosition(), (Vector3{1, 2, 3}));
}

TEST_F(Hierarchy, DeactivatingAParentDisablesTheSubtree) {
    auto parent = GameObject::Create("parent");
    auto child = GameObject::Create("child");
    child->SetParent(parent);
    parent->AddComponent<Recorder>(&journal, "parent");
    auto childRecorder = child->AddComponent<Recorder>(&journal, "child");
    // Drops the entries from adding the components, so the lists below hold only what SetActive
    // causes.
    journal.clear();

    parent->SetActive(false);
    // The child's own flag is untouched; only its state in the hierarchy follows the parent. Both
    // directions notify the parent before the child, and coming back brings OnEnable without a
    // second Awake.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_FALSE(childRecorder->isActiveAndEnabled());
    EXPECT_THAT(journal, ElementsAre("parent:OnDisable", "child:OnDisable"));
    StepFrames(1);
    EXPECT_EQ(childRecorder->updates, 0);

    journal.clear();
    parent->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("parent:OnEnable", "child:OnEnable"));
}

TEST_F(Hierarchy, AChildThatIsInactiveItselfStaysInactiveWhenItsParentReturns) {
    auto parent = GameObject::Create("parent");
    auto child = GameObject::Create("child");
    child->SetParent(parent);
    child->AddComponent<Recorder>(&journal, "child");
    // Switched off by its own flag before the parent goes, so the parent's return must not wake
    // it: being active needs the object's own flag and those of its ancestors.
    child->SetActive(false);
    parent->SetActive(false);
    journal.clear();

    parent->SetActive(true);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_THAT(journal, IsEmpty());
}

// Adding a component under an inactive parent calls nothing yet. Awake is put off until the object
// first becomes active and then comes directly before OnEnable, within the SetActive call.
TEST_F(Hierarchy, ComponentsUnderAnInactiveParentWakeWhenItBecomesActive) {
    auto parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto child = GameObject::Create("child");
    child->SetParent(parent);
    child->AddComponent<Recorder>(&journal, "child");
    EXPECT_THAT(journal, IsEmpty());
    parent->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("child:Awake", "child:OnEnable"));
}

TEST_F(Hierarchy, ReparentingUnderAnInactiveParentDisables) {
    auto hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    auto go = GameObject::Create("go");
    go->AddComponent<Recorder>(&journal, "go");
    journal.clear();

    // Changing the parent alone is enough to change the active state, with no SetActive on go
    // itself. The journal is not cleared between the two moves, so the second list includes the
    // first entry.
    go->SetParent(hidden);
    EXPECT_THAT(journal, ElementsAre("go:OnDisable"));
    go->SetParent(nullptr);
    EXPECT_THAT(journal, ElementsAre("go:OnDisable", "go:OnEnable"));
}

TEST_F(Hierarchy, LayerAcceptsOnlyZeroToThirtyOne) {
    struct Case {
        int layer;
        bool valid;
    };
    auto go = GameObject::Create("go");
    EXPECT_EQ(go->layer(), 0);
    // Tests both ends of the range and the first value beyond each. The order matters for the last
    // check of the test: 31 is the last layer accepted, so the refused 32 and 40 must leave it in
    // place.
    for (const Case& c : {Case{-1, false}, Case{0, true}, Case{31, true}, Case{32, false}}) {
        if (c.valid) {
            go->setLayer(c.layer);
            EXPECT_EQ(go->layer(), c.layer);
        } else {
            EXPECT_THROW(go->setLayer(c.layer), std::out_of_range) << c.layer;
        }
    }
    try {
        go->setLayer(40);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "layer 40 is outside 0..31");
    }
    EXPECT_EQ(go->layer(), 31);
}

TEST_F(Hierarchy, FindReturnsTheFirstLiveActiveObjectByNameOrPath) {
    // The inactive and the destroyed namesake are made first, so Find has to pass over both to
    // reach the third.
    auto hidden = GameObject::Create("target");
    hidden->SetActive(false);
    auto gone = GameObject::Create("target");
    Engine::Destroy(gone);
    auto target = GameObject::Create("target");
    auto ui = GameObject::Create("ui");
    auto panel = GameObject::Create("panel");
    auto button = GameObject::Create("button");
    panel->SetParent(ui);
    button->SetParent(panel);

    EXPECT_EQ(GameObject::Find("target"), target);
    EXPECT_EQ(GameObject::Find("missing"), nullptr);
    EXPECT_EQ(GameObject::Find("ui/panel/button"), button);
    // A path without a leading slash may start at any depth, here below ui. With the slash its
    // first name has to be a root.
    EXPECT_EQ(GameObject::Find("panel/button"), button);
    EXPECT_EQ(GameObject::Find("/ui/panel"), panel);
    EXPECT_EQ(GameObject::Find("/panel/button"), nullptr);  // panel is not a root

    // The button's own flag is still on, but its inactive parent is enough to hide it from Find.
    panel->SetActive(false);
    EXPECT_EQ(GameObject::Find("ui/panel/button"), nullptr);
}

TEST_F(Hierarchy, FindChildFollowsAPathAndIncludesInactiveChildren) {
    auto root = GameObject::Create("root");
    auto a = GameObject::Create("a");
    auto b = GameObject::Create("b");
    a->SetParent(root);
    b->SetParent(a);
    a->SetActive(false);

    // Unlike Find, this starts at the direct children and returns inactive ones. An empty name or
    // a trailing slash yields null, not the object reached so far.
    EXPECT_EQ(root->FindChild("a"), a);
    EXPECT_EQ(root->FindChild("a/b"), b);
    EXPECT_EQ(root->FindChild("b"), nullptr);  // only below the path
    EXPECT_EQ(root->FindChild("a/"), nullptr);
    EXPECT_EQ(root->FindChild(""), nullptr);
}


// Like ChainCase, but measures where the last node's axes point and its combined scale. Forward
// and up together fix a rotation, so no expected angles are needed.
struct TurnCase {
    const char* label;
    std::vector<Placement> chain;  // root first; the last one is measured
    Vector3 forward, up, lossyScale;
};

class WorldRotation : public PlayerFixture, public ::testing::WithParamInterface<TurnCase> {
protected:
    // Builds the chain in the same way as WorldPosition, for rows that carry turned axes.
    std::shared_ptr<GameObject> build() {
        std::shared_ptr<GameObject> parent;
        for (const Placement& p : GetParam().chain) {
            auto go = GameObject::Create("node");
            go->SetParent(parent, false);
            go->transform().setLocalPosition(p.position);
            go->transform().setLocalEulerAngles(p.euler);
            go->transform().setLocalScale(p.scale);
            parent = go;
        }
        return parent;
    }
};

TEST_P(WorldRotation, AxesAndScaleComposeThroughTheChain) {
    auto leaf = build();
    const auto& tf = leaf->transform();
    EXPECT_THAT(tf.forward(), Near(GetParam().forward));
    EXPECT_THAT(tf.up(), Near(GetParam().up));
    EXPECT_THAT(tf.lossyScale(), Near(GetParam().lossyScale));
    EXPECT_THAT(tf.TransformDirection({0, 0, 1}), Near(GetParam().forward)) << "directions ignore scale";
}

// Compares axes rather than angles, because different angles can describe one rotation. In
// "straightDown" the pitch is 90, where yaw and roll turn about the same line, so the angles read
// back need not be those put in.
TEST_P(WorldRotation, WorldAnglesReadBackAndSetTheSameRotation) {
    auto leaf = build();
    auto probe = GameObject::Create("probe");
    probe->transform().setEulerAngles(leaf->transform().eulerAngles());
    EXPECT_THAT(probe->transform().forward(), Near(GetParam().forward));
    EXPECT_THAT(probe->transform().up(), Near(GetParam().up));

    // Setting the world angles under a turned parent solves for the local ones.
    leaf->transform().setLocalEulerAngles({0, 0, 0});
    leaf->transform().setEulerAngles(probe->transform().eulerAngles());
    EXPECT_THAT(leaf->transform().forward(), Near(GetParam().forward));
    EXPECT_THAT(leaf->transform().up(), Near(GetParam().up));
}

TEST_P(WorldRotation, InverseMapsUndoTheForwardOnes) {
    auto leaf = build();
    const auto& tf = leaf->transform();
    // Three different sizes and one negative sign, so that swapped axes or a lost sign would show.
    const Vector3 v{0.5f, -2.0f, 3.0f};
    EXPECT_THAT(tf.InverseTransformDirection(tf.TransformDirection(v)), Near(v));
    EXPECT_THAT(tf.InverseTransformVector(tf.TransformVector(v)), Near(v));
}

// In "parentYawChildRoll" the roll lays the child's x axis along the parent's y, so the parent's
// scale {2, 3, 4} is seen as {3, 2, 4}. The child's up turns to {-1, 0, 0} by the roll and to {0,
// 0, 1} by the parent's yaw of 90.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldRotation,
    ::testing::Values(
        TurnCase{"unturned", {{{5, 0, 0}}}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}},
        TurnCase{"yaw", {{{0, 0, 0}, {0, 90, 0}}}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}},
        TurnCase{"pitchDown", {{{0, 0, 0}, {90, 0, 0}}}, {0, -1, 0}, {0, 0, 1}, {1, 1, 1}},
        TurnCase{"roll", {{{0, 0, 0}, {0, 0, 90}}}, {0, 0, 1}, {-1, 0, 0}, {1, 1, 1}},
        TurnCase{"parentYawChildRoll",
                 {{{0, 0, 0}, {0, 90, 0}, {2, 3, 4}}, {{1, 0, 0}, {0, 0, 90}}},
                 {1, 0, 0},
                 {0, 0, 1},
                 {3, 2, 4}},
        TurnCase{"straightDown", {{{0, 0, 0}, {90, 30, 0}}}, {0, -1, 0}, {0.5f, 0, 0.8660254f}, {1, 1, 1}}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// Reads the leaf after each change to an ancestor, so a kept result that was not renewed would
// show at once. The leaf stays at local {1, 0, 0} throughout.
TEST_F(Hierarchy, KeptWorldMapsFollowEveryChange) {
    auto root = GameObject::Create("root");
    auto middle = GameObject::Create("middle");
    middle->SetParent(root, false);
    auto leaf = GameObject::Create("leaf");
    leaf->SetParent(middle, false);
    leaf->transform().setLocalPosition({1, 0, 0});
    EXPECT_THAT(leaf->transform().position(), Near(Vector3{1, 0, 0}));  // read once, kept

    root->transform().setLocalPosition({10, 0, 0});
    EXPECT_THAT(leaf->transform().position(), Near(Vector3{11, 0, 0}));
    // The middle node's scale reaches the leaf: 10 + 3 * 1 = 13. The root's turn then carries that
    // {3, 0, 0} to {0, 3, 0}, giving {10, 3, 0}.
    middle->transform().setLocalScale({3, 3, 3});
    EXPECT_THAT(leaf->transform().position(), Near(Vector3{13, 0, 0}));
    root->transform().setLocalEulerAngles({0, 0, 90});
    EXPECT_THAT(leaf->transform().position(), Near(Vector3{10, 3, 0}));
    leaf->SetParent(nullptr, false);
    EXPECT_THAT(leaf->transform().position(), Near(Vector3{1, 0, 0}));
    leaf->SetParent(root, false);
    EXPECT_THAT(leaf->transform().position(), Near(Vector3{10, 1, 0}));
    root->transform().setPosition({0, 0, 0});
    // The point {1, 0, 0} lies at {2, 0, 0} as seen from the root, which is still turned by 90
    // about Z and now at the origin, hence {0, 2, 0}.
    EXPECT_THAT(leaf->transform().TransformPoint({1, 0, 0}), Near(Vector3{0, 2, 0}));
}

TEST_F(Hierarchy, WorldAnglesAreWrappedIntoOneTurn) {
    auto go = GameObject::Create("go");
    // Each angle is brought into one turn: -90 + 360 = 270 and 450 - 360 = 90.
    go->transform().setLocalEulerAngles({0, -90, 450});
    EXPECT_THAT(go->transform().eulerAngles(), Near(Vector3{0, 270, 90}));
}

} // namespace
} // namespace EngineTests
