/*
 * Checks how Instantiate copies a tree of game objects: names, transforms, components and their
 * described fields, and the moment Awake runs on the copy. A test component registers itself and
 * its field with the ComponentRegistry before the tests run and notes its Awake calls in a list
 * shared by the tests. Further tests cover refused originals and parents, the wall between
 * templates and scene objects, and the tables of layer names.
 */
#include "engine/Instantiate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Layers.h"
#include "engine/SpriteRenderer.h"
#include "PlayerFixture.h"

namespace EngineTests {
namespace {

// Lives outside the tests because Awake of a copy runs inside Instantiate, before the test holds a
// pointer to the new component.
std::vector<std::string> awakeOrder;

// Counts Awake and checks that the whole copy exists by then.
class Counter : public Engine::Component {
public:
    int count() const { return count_; }
    void setCount(int n) { count_ = n; }

protected:
    void Awake() override {
        auto object = gameObject();
        // A component may have no object to ask; then nothing is noted.
        if (!object) return;
        // The child count is the proof of order: had Awake run before the children were copied,
        // the text would end in 0 instead of 1.
        awakeOrder.push_back(object->name() + ":" + std::to_string(object->childCount()));
    }

private:
    int count_ = 0;
};

// Left out of the registry on purpose, to see what Instantiate does with a type it cannot create
// by name.
class Unregistered : public Engine::Component {};

// The initializer of this constant does the registration before the tests run; its value carries
// no meaning. Describe names the getter and setter of "count", and without that field the copy
// would have no way to get the 7 set in the first test.
const bool counterRegistered = [] {
    Engine::ComponentRegistry::Register<Counter>("InstantiateTest.Counter");
    Engine::ComponentRegistry::Describe<Counter>().Field("count", &Counter::count, &Counter::setCount);
    return true;
}();

class InstantiateTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The list outlives a test, so entries of an earlier one have to go.
        awakeOrder.clear();
    }
};

TEST_F(InstantiateTest, CopiesTheTreeWithItsComponentsAndFields) {
    auto root = Engine::GameObject::Create("Board");
    root->setLayer(3);
    root->transform().setLocalScale({2, 2, 2});
    root->AddRectTransform().sizeDelta = {40, 20};
    auto counter = root->AddComponent<Counter>();
    counter->setCount(7);
    counter->setEnabled(false);
    auto child = Engine::GameObject::Create("Cell");
    child->SetParent(root, false);
    child->transform().setLocalPosition({1, 0, 0});
    auto renderer = child->AddComponent<Engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    renderer->setSortingOrder(9);
    // Drops what building the original may have noted, so that the list holds just the copy's
    // calls.
    awakeOrder.clear();

    auto copy = Engine::Instantiate(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Board(Clone)");
    EXPECT_EQ(copy->layer(), 3);
    EXPECT_EQ(copy->transform().localScale(), Engine::Vector3(2, 2, 2));
    ASSERT_NE(copy->rectTransform(), nullptr);
    EXPECT_EQ(copy->rectTransform()->sizeDelta, Engine::Vector2(40, 20));
    auto copiedCounter = copy->GetComponent<Counter>();
    ASSERT_NE(copiedCounter, nullptr);
    // Equal values are not enough: the copy needs a component of its own, or changing one would
    // change the other.
    EXPECT_NE(copiedCounter, counter);
    EXPECT_EQ(copiedCounter->count(), 7);
    EXPECT_FALSE(copiedCounter->enabled());
    auto cell = copy->FindChild("Cell");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetComponent<Engine::SpriteRenderer>()->sortingOrder(), 9);
    // The local position (1, 0, 0) is copied as it is and scaled by the root's 2, which gives (2,
    // 0, 0) in the world.
    EXPECT_EQ(cell->transform().position(), Engine::Vector3(2, 0, 0));
    // One entry, since Cell has no Counter. The Counter is disabled, and its Awake runs all the
    // same.
    EXPECT_EQ(awakeOrder, std::vector<std::string>{"Board(Clone):1"}) << "Awake runs once the whole copy exists";
    EXPECT_EQ(root->FindChild("Cell"), child) << "the original is untouched";
}

TEST_F(InstantiateTest, PlacesTheCopyAndLeavesOutUnregisteredComponents) {
    auto original = Engine::GameObject::Create("Piece");
    original->AddComponent<Unregistered>();
    auto parent = Engine::GameObject::Create("Parent");
    parent->transform().setLocalPosition({10, 0, 0});
    // The position is meant in world space. With the parent at x = 10, the copy must get a local x
    // of 1 - 10 = -9 to stand at 1.
    auto copy = Engine::Instantiate(original, Engine::Vector3(1, 2, 3), parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->transform().position(), Engine::Vector3(1, 2, 3));
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    // The unknown component costs one log line and is skipped; the rest of the object is still
    // copied.
    EXPECT_EQ(engineLog().lines().size(), 1u);
    EXPECT_NE(engineLog().lines()[0].text.find("its type is not registered"), std::string::npos);
}

// Both refusals return null instead of throwing, and each writes one line to the log, hence the 2
// at the end.
TEST_F(InstantiateTest, RefusesADeadOriginalOrATemplateParent) {
    auto gone = Engine::GameObject::Create("Gone");
    Engine::DestroyImmediate(gone);
    EXPECT_EQ(Engine::Instantiate(gone), nullptr);
    auto templateParent = Engine::GameObject::CreateTemplate("T");
    EXPECT_EQ(Engine::Instantiate(Engine::GameObject::Create("X"), templateParent), nullptr);
    EXPECT_EQ(engineLog().lines().size(), 2u);
}

// A refused SetParent returns false. Templates may be nested in each other, and a template does
// not count as active in the hierarchy.
TEST_F(InstantiateTest, TemplatesAndSceneObjectsNeverParentEachOther) {
    auto tmpl = Engine::GameObject::CreateTemplate("T");
    auto live = Engine::GameObject::Create("L");
    EXPECT_FALSE(live->SetParent(tmpl));
    EXPECT_FALSE(tmpl->SetParent(live));
    EXPECT_FALSE(tmpl->activeInHierarchy());
    auto tmplChild = Engine::GameObject::CreateTemplate("C");
    EXPECT_TRUE(tmplChild->SetParent(tmpl));
    EXPECT_EQ(tmpl->FindChild("C"), tmplChild);
}

TEST_F(InstantiateTest, LayerNames) {
    EXPECT_EQ(Engine::LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(Engine::LayerMask::NameToLayer("UI"), 5);
    // Must come before the name is given: -1 means that no layer has it.
    EXPECT_EQ(Engine::LayerMask::NameToLayer("Board"), -1);
    Engine::LayerMask::SetLayerName(8, "Board");
    EXPECT_EQ(Engine::LayerMask::NameToLayer("Board"), 8);
    // Board on 8 and UI on 5 give 256 + 32 = 288; an unknown name adds no bit.
    EXPECT_EQ(Engine::LayerMask::GetMask({"Board", "UI", "nope"}), (1 << 8) | (1 << 5));
    EXPECT_THROW(Engine::LayerMask::SetLayerName(0, "x"), std::out_of_range);
    // Default holds 0, so the first layer added gets 1.
    EXPECT_EQ(Engine::SortingLayer::Add("Pieces"), 1);
    EXPECT_EQ(Engine::SortingLayer::NameToID("Pieces"), 1);
    EXPECT_EQ(Engine::SortingLayer::IDToName(0), "Default");
}

} // namespace
} // namespace EngineTests
