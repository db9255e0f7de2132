/*
 * Covers scene loading and the creation of components by registered name. The scene tests load a
 * scene, then look at which objects are left, what the listeners heard and which name is active; a
 * load requested inside a frame must wait for the end of that frame. The registry tests go from
 * registering a name to adding or creating a component with it, including unknown and repeated
 * names. Scene listeners are held by the static SceneManager and not by the fixture, so they have
 * to be removed by token.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "TestComponents.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace EngineTests {

class MacroRegistered : public Engine::Component {};
// Stands at namespace scope, so the registration happens without a call from a test; the last test
// looks the name up.
VESK_ENGINE_REGISTER_COMPONENT(MacroRegistered, "MacroRegistered");

namespace {

using Engine::GameObject;
using Engine::SceneManager;
using ::testing::ElementsAre;

// Listeners capture test locals, so each test removes its own.
class SceneLoad : public PlayerFixture {
protected:
    // The test body has returned by now and the locals its listeners refer to are gone. The
    // listeners therefore go first, before the base class winds down and before another scene can
    // load.
    void TearDown() override {
        for (int token : tokens) SceneManager::RemoveSceneLoaded(token);
        PlayerFixture::TearDown();
    }
    void listen(SceneManager::Loaded listener) { tokens.push_back(SceneManager::AddSceneLoaded(std::move(listener))); }
    std::vector<int> tokens;
};

TEST_F(SceneLoad, DestroysEverythingNotMarkedToSurviveAndAnnouncesTheScene) {
    auto keeper = GameObject::Create("keeper");
    auto keptChild = GameObject::Create("keptChild");
    // The parent has to be set before the mark below, since the mark goes to the root of the tree
    // as it stands at that moment.
    keptChild->SetParent(keeper);
    auto plain = GameObject::Create("plain");
    auto plainChild = GameObject::Create("plainChild");
    plainChild->SetParent(plain);
    Engine::DontDestroyOnLoad(keptChild);  // marks the root of its tree

    std::vector<std::string> loaded;
    listen([&](const std::string& name) { loaded.push_back(name); });
    EXPECT_EQ(SceneManager::activeSceneName(), "Main");

    // Outside a frame the load is complete when the call returns, so the results can be checked
    // without stepping.
    SceneManager::LoadScene("Level2");
    EXPECT_FALSE(keeper->isDestroyed());
    EXPECT_FALSE(keptChild->isDestroyed());
    EXPECT_TRUE(keeper->survivesSceneLoad());
    EXPECT_TRUE(plain->isDestroyed());
    EXPECT_TRUE(plainChild->isDestroyed());
    EXPECT_THAT(loaded, ElementsAre("Level2"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Level2");
}

TEST_F(SceneLoad, DuringAFrameItHappensAtTheEndOfThatFrame) {
    auto old = GameObject::Create("old");
    std::shared_ptr<GameObject> createdAfterTheRequest;
    bool aliveAfterRequest = false;
    GameObject::Create("loader")->AddComponent<Action>(
        [&](Action&) {
            SceneManager::LoadScene("Next");
            // Stored at once because the object is destroyed by the time the frame is over, when
            // the test can look again.
            aliveAfterRequest = !old->isDestroyed();
            createdAfterTheRequest = GameObject::Create("late");
        },
        true);
    int loads = 0;
    listen([&](const std::string&) { ++loads; });

    StepFrames(1);
    EXPECT_TRUE(aliveAfterRequest);
    EXPECT_TRUE(old->isDestroyed());
    EXPECT_TRUE(createdAfterTheRequest->isDestroyed());  // it belonged to the old scene
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Next");
}

TEST_F(SceneLoad, RemovedListenerIsNotCalled) {
    int calls = 0;
    // Keeps the token itself instead of using listen(), since the removal in mid-test is what is
    // tested. Scene "A" is counted and "B" is not, which gives 1.
    const int token = SceneManager::AddSceneLoaded([&](const std::string&) { ++calls; });
    SceneManager::LoadScene("A");
    SceneManager::RemoveSceneLoaded(token);
    SceneManager::LoadScene("B");
    EXPECT_EQ(calls, 1);
}

TEST_F(SceneLoad, FailingListenerIsReportedAndTheNextOneStillRuns) {
    bool secondRan = false;
    // The failing listener is added first on purpose: an exception that got out of the
    // notification loop would keep the second from running.
    listen([](const std::string&) { throw std::runtime_error("listener failed"); });
    listen([&](const std::string&) { secondRan = true; });
    SceneManager::LoadScene("A");
    EXPECT_TRUE(secondRan);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error,
                                     "Scene-loaded listener threw std::runtime_error: listener failed"));
}

using Registry = PlayerFixture;

TEST_F(Registry, AddComponentByNameUsesTheRegisteredFactory) {
    EXPECT_TRUE(Engine::ComponentRegistry::Register<Named>("Named"));
    auto go = GameObject::Create("holder");
    auto component = go->AddComponent("Named");
    // Adding by name returns a general component pointer, so the cast is what proves that the
    // factory built the right type.
    auto named = std::dynamic_pointer_cast<Named>(component);
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(named->awoken);  // Awake ran inside AddComponent
    EXPECT_EQ(named->gameObject(), go);
    EXPECT_EQ(go->GetComponent<Named>(), named);
}

TEST_F(Registry, UnknownNameGivesNullAndAnError) {
    auto go = GameObject::Create("holder");
    EXPECT_EQ(go->AddComponent("Nope"), nullptr);
    // A failed lookup leaves the object as it was, with no empty entry among its components.
    EXPECT_TRUE(go->components().empty());
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error,
                                     "Can't add component 'Nope' to 'holder': no component type is registered "
                                     "under that name"));
    EXPECT_EQ(Engine::ComponentRegistry::Create("Nope"), nullptr);
}

TEST_F(Registry, ANameKeepsItsFirstRegistration) {
    EXPECT_TRUE(Engine::ComponentRegistry::Register<Named>("Twice"));
    // A different type is used for the second attempt, so the component created below shows which
    // registration won. The clash gives false and a warning, and the first factory stays in place.
    EXPECT_FALSE(Engine::ComponentRegistry::Register<Host>("Twice"));
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Warning, "Component type 'Twice' is already registered"));
    EXPECT_NE(std::dynamic_pointer_cast<Named>(Engine::ComponentRegistry::Create("Twice")), nullptr);
}

TEST_F(Registry, MacroRegistersDuringStaticInitialisation) {
    EXPECT_TRUE(Engine::ComponentRegistry::Contains("MacroRegistered"));
    EXPECT_THAT(Engine::ComponentRegistry::names(), ::testing::Contains("MacroRegistered"));
    // Goes through the same path as a name registered by hand, so the macro must have supplied a
    // working factory and not just an entry in the list of names.
    auto component = GameObject::Create("holder")->AddComponent("MacroRegistered");
    EXPECT_NE(std::dynamic_pointer_cast<MacroRegistered>(component), nullptr);
}

} // namespace
} // namespace EngineTests
