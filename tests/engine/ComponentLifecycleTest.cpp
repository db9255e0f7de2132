/*
 * Pins down the order in which a player calls the hooks of components and what creating,
 * disabling, searching and destroying do to objects. Most tests follow one path: create an object,
 * add a recorder that writes "label:Hook" lines to the fixture's journal, clear the lines that
 * setup caused, step frames, then compare the journal with an exact list. Because the lists are
 * exact, a hook that comes early, late or twice fails the test. A second, parameterised fixture
 * counts fixed updates against frame length and time scale. Small component types that throw or do
 * nothing serve the tests on error reports and type searches.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "TestComponents.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace EngineTests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Journal lists below carry no FixedUpdate unless a test steps a quarter second itself: the
// default frames of StepFrames are too short, over the few frames these tests run, for a 0.25 s
// fixed step to come due. A smaller fixed step here would put extra entries into those exact
// lists.
class ComponentLifecycle : public PlayerFixture {
protected:
    void Configure(Engine::PlayerConfig& config) override { config.fixedDeltaTime = 0.25f; }
    // Recorders are given its address. As a fixture member it outlives the test body and TearDown,
    // so hooks that run during teardown still have a journal to write to.
    Journal journal;
};

TEST_F(ComponentLifecycle, AddComponentRunsAwakeAndOnEnableInsideTheCall) {
    auto go = Engine::GameObject::Create("a");
    go->AddComponent<Recorder>(&journal, "a");
    EXPECT_THAT(journal, ElementsAre("a:Awake", "a:OnEnable"));

    // Awake and OnEnable have already run inside AddComponent, so clearing leaves just what the
    // two frames add. Each step equals the fixed step, which gives one FixedUpdate per frame; in
    // the first frame it comes even before Start.
    journal.clear();
    player().Step(0.25f);
    player().Step(0.25f);
    EXPECT_THAT(journal, ElementsAre("a:FixedUpdate", "a:Start", "a:Update", "a:FixedUpdate", "a:Update"));
}

TEST_F(ComponentLifecycle, ComponentOnInactiveObjectWaitsUntilTheObjectIsActive) {
    auto go = Engine::GameObject::Create("a");
    go->SetActive(false);
    auto recorder = go->AddComponent<Recorder>(&journal, "a");
    StepFrames(2);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_FALSE(recorder->isActiveAndEnabled());

    // Activation runs the postponed Awake and OnEnable inside the call, just as AddComponent does
    // on an active object. Start still waits for the next frame.
    go->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("a:Awake", "a:OnEnable"));
    journal.clear();
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("a:Start", "a:Update"));
}

TEST_F(ComponentLifecycle, DisablingStopsUpdatesAndEnablingResumesWithoutASecondAwakeOrStart) {
    auto go = Engine::GameObject::Create("a");
    auto recorder = go->AddComponent<Recorder>(&journal, "a");
    StepFrames(1);
    journal.clear();

    // OnDisable and OnEnable are written by the setter itself, not by a frame. The two frames in
    // between add nothing, so the single Update in the list belongs to the last StepFrames.
    recorder->setEnabled(false);
    StepFrames(2);
    recorder->setEnabled(true);
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("a:OnDisable", "a:OnEnable", "a:Update"));
}

TEST_F(ComponentLifecycle, DisabledComponentGetsStartOnlyOnceItIsEnabled) {
    auto go = Engine::GameObject::Create("a");
    auto recorder = go->AddComponent<Recorder>(&journal, "a");
    // Awake has already run, but no frame has passed, so Start is still owed when the component is
    // disabled. It stays owed over the two frames and is paid in the first frame after enabling.
    recorder->setEnabled(false);
    StepFrames(2);
    EXPECT_EQ(recorder->updates, 0);
    journal.clear();
    recorder->setEnabled(true);
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("a:OnEnable", "a:Start", "a:Update"));
}

TEST_F(ComponentLifecycle, ComponentAddedDuringUpdateGetsStartAndUpdateFromTheNextFrame) {
    auto go = Engine::GameObject::Create("a");
    // The argument true makes the action run a single time: the second frame's list holds no
    // further "late:Awake", which another run would have written.
    go->AddComponent<Action>([&](Action& self) { self.gameObject()->AddComponent<Recorder>(&journal, "late"); },
                             true);
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("late:Awake", "late:OnEnable"));
    journal.clear();
    StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("late:Start", "late:Update"));
}

struct FixedCase {
    const char* label;
    float fixedStep;
    float frameDelta;
    float timeScale;
    int frames;
    // Total over all frames, not per frame.
    int expectedFixedUpdates;
};

class FixedUpdateCount : public PlayerFixture, public ::testing::WithParamInterface<FixedCase> {
protected:
    // GetParam works this early because GoogleTest sets the parameter before it builds the
    // fixture. The step has to be part of the configuration, while the time scale is set in the
    // test body.
    void Configure(Engine::PlayerConfig& config) override { config.fixedDeltaTime = GetParam().fixedStep; }
};

TEST_P(FixedUpdateCount, RunsAsManyRoundsAsTheScaledTimeAllows) {
    const FixedCase& c = GetParam();
    Engine::Time::setTimeScale(c.timeScale);
    auto recorder = Engine::GameObject::Create("a")->AddComponent<Recorder>();
    StepFrames(c.frames, c.frameDelta);
    EXPECT_EQ(recorder->fixedUpdates, c.expectedFixedUpdates);
}

// Unused time carries over: two frames of 0.05 s at a 0.02 s step run 2 rounds with 0.01 s left,
// then 3 rounds, 5 in all. With a 0.25 s step, five frames of 0.1 s give rounds in the third and
// fifth. Half time scale turns four frames of 0.25 s into 0.5 s, so 2 rounds. The capped case
// expects 3 rounds rather than 10, so the one-second frame must count as at least 0.3 s but less
// than 0.4 s. Labels become test names, so they must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Cases, FixedUpdateCount,
                         ::testing::Values(FixedCase{"OnePerFrame", 0.02f, 0.02f, 1.0f, 3, 3},
                                           FixedCase{"RemainderCarriedOver", 0.02f, 0.05f, 1.0f, 2, 5},
                                           FixedCase{"FewerThanFrames", 0.25f, 0.1f, 1.0f, 5, 2},
                                           FixedCase{"ScaledTimeCounts", 0.25f, 0.25f, 0.5f, 4, 2},
                                           FixedCase{"ZeroTimeScale", 0.25f, 0.25f, 0.0f, 4, 0},
                                           FixedCase{"CappedByMaximumDelta", 0.1f, 1.0f, 1.0f, 1, 3},
                                           FixedCase{"ZeroLengthFrames", 0.02f, 0.0f, 1.0f, 3, 0}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(ComponentLifecycle, DestroyDuringAFrameTakesEffectAtItsEnd) {
    auto target = Engine::GameObject::Create("target");
    // Starts false so that the test also fails if the action never runs.
    bool aliveRightAfterDestroy = false;
    Engine::GameObject::Create("killer")->AddComponent<Action>(
        [&](Action&) {
            Engine::Destroy(target);
            aliveRightAfterDestroy = !target->isDestroyed();
        },
        true);
    target->AddComponent<Recorder>(&journal, "t");  // updated after the killer
    // Drops the Awake and OnEnable of "t". What remains shows that a target marked for destruction
    // still gets its Start and Update in that frame, and its OnDisable and OnDestroy afterwards.
    journal.clear();

    StepFrames(1);
    EXPECT_TRUE(aliveRightAfterDestroy);
    EXPECT_TRUE(target->isDestroyed());
    EXPECT_THAT(journal, ElementsAre("t:Start", "t:Update", "t:OnDisable", "t:OnDestroy"));
}

TEST_F(ComponentLifecycle, DestroyOutsideAFrameIsImmediate) {
    auto go = Engine::GameObject::Create("a");
    auto recorder = go->AddComponent<Recorder>(&journal, "a");
    journal.clear();

    Engine::Destroy(go);
    EXPECT_TRUE(go->isDestroyed());
    EXPECT_TRUE(recorder->isDestroyed());
    EXPECT_TRUE(go->isDestroyed());
    EXPECT_THAT(journal, ElementsAre("a:OnDisable", "a:OnDestroy"));
    // A destroyed component no longer turns up in searches, although the local pointer still keeps
    // its memory alive.
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(recorder->gameObject(), go);  // the pointer stays valid, only the object is gone

    Engine::Destroy(go);  // a second destroy does nothing
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(ComponentLifecycle, DestroyImmediateDuringAFrameIsNotDeferred) {
    auto target = Engine::GameObject::Create("target");
    // Starts true, the opposite of the deferred case, so an action that never ran would fail the
    // check.
    bool aliveAfter = true;
    Engine::GameObject::Create("killer")->AddComponent<Action>(
        [&](Action&) {
            Engine::DestroyImmediate(target);
            aliveAfter = !target->isDestroyed();
        },
        true);
    StepFrames(1);
    EXPECT_FALSE(aliveAfter);
}

TEST_F(ComponentLifecycle, DestroyingAnObjectTakesItsSubtreeDepthFirst) {
    auto root = Engine::GameObject::Create("root");
    auto child = Engine::GameObject::Create("child");
    auto grandchild = Engine::GameObject::Create("grandchild");
    auto sibling = Engine::GameObject::Create("sibling");
    child->SetParent(root);
    grandchild->SetParent(child);
    sibling->SetParent(root);
    // Components are added from the root down, yet the expected list ends with the root. The order
    // therefore comes from the hierarchy: children before their parent, and siblings in the order
    // they were attached.
    root->AddComponent<Recorder>(&journal, "root");
    child->AddComponent<Recorder>(&journal, "child");
    grandchild->AddComponent<Recorder>(&journal, "grandchild");
    sibling->AddComponent<Recorder>(&journal, "sibling");
    journal.clear();

    Engine::Destroy(root);
    EXPECT_THAT(journal, ElementsAre("grandchild:OnDisable", "grandchild:OnDestroy", "child:OnDisable",
                                     "child:OnDestroy", "sibling:OnDisable", "sibling:OnDestroy", "root:OnDisable",
                                     "root:OnDestroy"));
    for (const auto& go : {root, child, grandchild, sibling}) EXPECT_TRUE(go->isDestroyed()) << go->name();
}

TEST_F(ComponentLifecycle, DestroyingAChildDetachesItFromItsParent) {
    auto root = Engine::GameObject::Create("root");
    auto child = Engine::GameObject::Create("child");
    child->SetParent(root);
    Engine::Destroy(child);
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_FALSE(root->isDestroyed());
}

TEST_F(ComponentLifecycle, DestroyingAComponentDestroysOnlyIt) {
    auto go = Engine::GameObject::Create("a");
    auto first = go->AddComponent<Recorder>(&journal, "first");
    auto second = go->AddComponent<Recorder>(&journal, "second");
    journal.clear();

    Engine::Destroy(first);
    EXPECT_THAT(journal, ElementsAre("first:OnDisable", "first:OnDestroy"));
    EXPECT_FALSE(go->isDestroyed());
    EXPECT_FALSE(second->isDestroyed());
    // The expected vector holds base pointers because components() lists mixed types; the recorder
    // pointer converts on the way in. Two components of one type may sit on the same object, and
    // identity, not type, decides which one goes.
    EXPECT_EQ(go->components(), std::vector<std::shared_ptr<Engine::Component>>{second});
}

// OnDestroy is paired with Awake: an object inactive since before the component was added has run
// neither, so its destruction leaves the journal empty.
TEST_F(ComponentLifecycle, ComponentThatNeverWokeGetsNoOnDestroy) {
    auto go = Engine::GameObject::Create("a");
    go->SetActive(false);
    go->AddComponent<Recorder>(&journal, "a");
    Engine::Destroy(go);
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(ComponentLifecycle, DisabledComponentGetsOnDestroyWithoutOnDisable) {
    auto go = Engine::GameObject::Create("a");
    // OnDisable is written here by the setter and then cleared, so destruction must not write it a
    // second time.
    go->AddComponent<Recorder>(&journal, "a")->setEnabled(false);
    journal.clear();
    Engine::Destroy(go);
    EXPECT_THAT(journal, ElementsAre("a:OnDestroy"));
}

TEST_F(ComponentLifecycle, AddComponentOnADestroyedObjectReturnsNull) {
    auto go = Engine::GameObject::Create("gone");
    Engine::Destroy(go);
    EXPECT_EQ(go->AddComponent<Recorder>(), nullptr);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error, "Can't add a component to 'gone': it is destroyed"));
}

TEST_F(ComponentLifecycle, InstanceIdsAreUnique) {
    auto a = Engine::GameObject::Create("a");
    auto b = Engine::GameObject::Create("b");
    auto c = a->AddComponent<Host>();
    EXPECT_NE(a->instanceId(), b->instanceId());
    EXPECT_NE(a->instanceId(), c->instanceId());
    EXPECT_GT(a->instanceId(), 0);
}

// Throws a standard exception from one hook and a plain int from another, since the report
// differs: the first gives type and message, the second has just the type to show. The class name
// and its unnamed namespace appear in the expected log text, so renaming or moving it breaks those
// checks.
class Thrower : public Engine::Component {
protected:
    void Update() override { throw std::runtime_error("boom"); }
    void OnApplicationPause(bool) override { throw 42; }
};

// The flag records whether OnEnable still follows an Awake that threw.
class ThrowsInAwake : public Engine::Component {
public:
    bool enabledHookRan = false;

protected:
    void Awake() override { throw std::logic_error("awake failed"); }
    void OnEnable() override { enabledHookRan = true; }
};

TEST_F(ComponentLifecycle, HookThatThrowsIsReportedAndTheOthersStillRun) {
    // Added before the good one, so its exception comes first in the frame and would cut off the
    // good Update if it escaped. Two reports after two frames show that a throwing component goes
    // on being updated.
    Engine::GameObject::Create("bad")->AddComponent<Thrower>();
    auto good = Engine::GameObject::Create("good")->AddComponent<Recorder>();
    StepFrames(2);
    EXPECT_EQ(good->updates, 2);
    EXPECT_EQ(engineLog().Count("Update of bad (EngineTests::(anonymous namespace)::Thrower) threw "
                                "std::runtime_error: boom"),
              2);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error, "threw std::runtime_error: boom"));

    player().Pause(true);
    EXPECT_TRUE(engineLog().Contains("OnApplicationPause of bad (EngineTests::(anonymous namespace)::Thrower) threw int"));
}

TEST_F(ComponentLifecycle, AwakeThatThrowsStillLeavesTheComponentAddedAndEnabled) {
    auto component = Engine::GameObject::Create("bad")->AddComponent<ThrowsInAwake>();
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->enabledHookRan);
    EXPECT_TRUE(engineLog().Contains("Awake of bad (EngineTests::(anonymous namespace)::ThrowsInAwake) threw "
                                     "std::logic_error: awake failed"));
}

TEST_F(ComponentLifecycle, ToStringShowsTheObjectNameAndTheType) {
    auto component = Engine::GameObject::Create("board")->AddComponent<Host>();
    EXPECT_EQ(component->ToString(), "board (EngineTests::Host)");
}

TEST_F(ComponentLifecycle, ComponentSharesTheNameOfItsObject) {
    auto go = Engine::GameObject::Create("before");
    auto component = go->AddComponent<Host>();
    // The name is changed from both sides, object and component, to show that there is one name
    // and not two copies kept alike.
    go->setName("after");
    EXPECT_EQ(component->name(), "after");
    component->setName("renamed");
    EXPECT_EQ(go->name(), "renamed");
    EXPECT_EQ(component->name(), "renamed");
}

// Has no hooks; it gives the searches a type that is neither Recorder nor Named.
class Other : public Engine::Component {};

TEST_F(ComponentLifecycle, GetComponentFindsLiveComponentsByType) {
    auto go = Engine::GameObject::Create("a");
    auto first = go->AddComponent<Recorder>();
    auto other = go->AddComponent<Other>();
    auto second = go->AddComponent<Recorder>();

    EXPECT_EQ(go->GetComponent<Recorder>(), first);
    // Asking for a base type matches derived components as well, and the first one added wins.
    EXPECT_EQ(go->GetComponent<Engine::Component>(), first);
    EXPECT_EQ(go->GetComponents<Recorder>(), (std::vector<std::shared_ptr<Recorder>>{first, second}));
    EXPECT_EQ(go->GetComponent<Named>(), nullptr);

    Engine::Destroy(first);
    EXPECT_EQ(go->GetComponent<Recorder>(), second);
}

TEST_F(ComponentLifecycle, GetComponentInChildrenAndInParentWalkTheHierarchy) {
    auto root = Engine::GameObject::Create("root");
    auto middle = Engine::GameObject::Create("middle");
    auto leaf = Engine::GameObject::Create("leaf");
    middle->SetParent(root);
    leaf->SetParent(middle);
    auto atRoot = root->AddComponent<Other>();
    auto atLeaf = leaf->AddComponent<Named>();

    EXPECT_EQ(root->GetComponentInChildren<Named>(), atLeaf);
    EXPECT_EQ(leaf->GetComponentInParent<Other>(), atRoot);
    EXPECT_EQ(leaf->GetComponentInParent<Named>(), atLeaf);  // the object itself first
    // The search goes down from middle, so the match on its parent does not count.
    EXPECT_EQ(middle->GetComponentInChildren<Other>(), nullptr);

    middle->SetActive(false);  // leaf is now inactive in the hierarchy, root is not
    EXPECT_EQ(root->GetComponentInChildren<Named>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Named>(true), atLeaf);
    EXPECT_EQ(leaf->GetComponentInParent<Named>(), nullptr);
    EXPECT_EQ(leaf->GetComponentInParent<Named>(true), atLeaf);
    // The upward search passes over the inactive leaf and middle but does not stop there: it goes
    // on to the active root.
    EXPECT_EQ(leaf->GetComponentInParent<Other>(), atRoot);
}

TEST_F(ComponentLifecycle, FindObjectsOfTypeListsLiveSceneObjects) {
    auto a = Engine::GameObject::Create("a");
    auto hidden = Engine::GameObject::Create("hidden");
    auto gone = Engine::GameObject::Create("gone");
    auto onA = a->AddComponent<Other>();
    auto onHidden = hidden->AddComponent<Other>();
    gone->AddComponent<Other>();
    hidden->SetActive(false);
    Engine::Destroy(gone);

    // Inactive objects are listed by default, and passing false leaves them out. That is the
    // reverse of GetComponentInChildren, which needs true to include them.
    EXPECT_EQ(Engine::Object::FindObjectsOfType<Other>(),
              (std::vector<std::shared_ptr<Other>>{onA, onHidden}));
    EXPECT_EQ(Engine::Object::FindObjectsOfType<Other>(false), std::vector<std::shared_ptr<Other>>{onA});
    EXPECT_EQ(Engine::Object::FindObjectOfType<Other>(), onA);
    EXPECT_EQ(Engine::Object::FindObjectOfType<Named>(), nullptr);
    // Counts "a" and "hidden", so it holds only while the fixture itself puts no objects into the
    // scene.
    EXPECT_EQ(Engine::Object::FindObjectsOfType<Engine::GameObject>().size(), 2u);

    Engine::Destroy(a);
    Engine::Destroy(hidden);
    EXPECT_EQ(Engine::Object::FindObjectOfType<Other>(), nullptr);
}

} // namespace
} // namespace EngineTests
