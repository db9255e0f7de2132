/*
 * Covers the shortcuts on scene objects for position, children, layers, visibility and components,
 * and the id lists that ComUtils builds for component types. The tests share a small tree, root
 * over mid over leaf, and change it through the extension calls. Calls on missing objects are
 * expected to give a neutral value or a log message and not to fail. The types for the id test
 * stand in the named namespace between the two anonymous ones, because the ids spell out their
 * full names.
 */
#include "client/client_utils/EngineExtension.h"

#include <gtest/gtest.h>

#include "client/client_utils/ComUtils.h"
#include "client/core/IsAlive.h"
#include "client/entity/AEntityCom.h"
#include "common/EngineFixture.h"
#include "common/LogCapture.h"
#include "engine/Camera.h"
#include "engine/Layers.h"
#include "engine/SpriteRenderer.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Utils {
namespace {

using Ext = EngineExtension;
using Logger::VeskLogType;

class EngineExtensionTest : public Testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root = Engine::GameObject::Create("root");
        mid = Engine::GameObject::Create("mid");
        leaf = Engine::GameObject::Create("leaf");
        mid->SetParent(root);
        leaf->SetParent(mid);
    }
    // The id lists are cached in static state, so it is reset here; otherwise lists built in one
    // test would be seen by the next.
    void TearDown() override {
        ComUtils::state() = {};
        EngineFixture::TearDown();
    }
    std::shared_ptr<Engine::GameObject> root, mid, leaf;
    Testing::LogCapture log;
};

TEST_F(EngineExtensionTest, PositionShortcutsKeepTheOtherCoordinates) {
    // Raises the parent by 5 in z so that local and world values differ: a local z of 3 in mid is
    // 8 in the world.
    root->transform().setLocalPosition({0, 0, 5});
    Ext::LocalPos(mid, {1, 2, 3});
    Ext::LocalPosXY(mid, {7, 8});
    EXPECT_EQ(Ext::LocalPos(mid), Vector3(7, 8, 3));
    Ext::PosXY(mid, {1, 1});
    EXPECT_EQ(Ext::Pos(mid), Vector3(1, 1, 8)) << "world z kept";
    Ext::PosX(mid, 4.0f);
    // Works on the local value, so the world z falls to the parent's 5, while the x and y set in
    // world space stay at 4 and 1.
    Ext::LocalPosZ(mid, 0.0f);
    EXPECT_EQ(Ext::Pos(mid), Vector3(4, 1, 5));
    // Given a vector, this overload sets the whole position, y and z included.
    Ext::PosX(mid, Vector3(9, 9, 9));
    EXPECT_EQ(Ext::Pos(mid), Vector3(9, 9, 9));
    // A null object reads as the zero vector.
    EXPECT_EQ(Ext::Pos(nullptr), Vector3());
}

TEST_F(EngineExtensionTest, ChildrenByNamePathAndSearch) {
    EXPECT_EQ(Ext::Find(root, "mid/leaf"), leaf);
    EXPECT_EQ(Ext::GetChild(root, "leaf"), nullptr) << "Find looks at direct children and paths";
    EXPECT_EQ(Ext::FindRecursive(root, "leaf"), leaf);
    EXPECT_EQ(Ext::FindRecursive(root, "root"), nullptr) << "self is never tested";
    EXPECT_TRUE(Ext::IsChild(root, leaf));
    EXPECT_FALSE(Ext::IsChild(root, root));
    EXPECT_FALSE(Ext::IsChild(leaf, root));
    auto made = Ext::GetOrNewChild(root, "made");
    // The second call finds the child made by the first and adds no other of the same name.
    EXPECT_EQ(Ext::GetOrNewChild(root, "made"), made);
    EXPECT_EQ(made->transform().localScale(), Vector3(1, 1, 1));
    auto stranger = Engine::GameObject::Create("stranger");
    // The stranger is not a child of root, so the call leaves it alone. For a real child, as
    // below, removing means destroying.
    Ext::RemoveChild(root, stranger);
    EXPECT_TRUE(IsAlive(stranger));
    Ext::RemoveChild(root, "made");
    EXPECT_FALSE(IsAlive(made));
    EXPECT_EQ(Ext::FullName(leaf), "root.mid.leaf");
    // The last argument is the place among the children, so the stranger becomes the first, ahead
    // of mid.
    Ext::AddChild(root, stranger, 0);
    EXPECT_EQ(root->GetChild(0), stranger);
}

TEST_F(EngineExtensionTest, RemoveWithPrefixSkipsInactiveBranches) {
    auto fx1 = Ext::GetOrNewChild(root, "fx_1");
    auto hidden = Ext::GetOrNewChild(root, "hidden");
    auto fx2 = Ext::GetOrNewChild(hidden, "fx_2");
    // The branch is switched off at hidden, and fx_2 itself is still set active. The search does
    // not go down into hidden, so the matching name below it is not found.
    hidden->SetActive(false);
    Ext::RemoveChildWithPrefix(root, "fx_");
    EXPECT_FALSE(IsAlive(fx1));
    EXPECT_TRUE(IsAlive(fx2));
}

TEST_F(EngineExtensionTest, LayersChangeOnActiveObjects) {
    Engine::LayerMask::SetLayerName(8, "Board");
    // The layer is set through the whole tree, down to leaf, as long as the objects are active.
    Ext::SetMaskLayer(root, "Board");
    EXPECT_EQ(leaf->layer(), 8);
    leaf->SetActive(false);
    // Moves the objects that are on Board to UI, which is layer 5. root changes from 8 to 5, and
    // leaf is passed over because it was just made inactive.
    Ext::ChangeMaskLayer(root, "Board", "UI");
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(leaf->layer(), 8) << "inactive objects are not visited";
    // With an empty old name the current layer is not compared, so mid goes from 5 to 0.
    Ext::ChangeMaskLayer(root, "", "Default");
    EXPECT_EQ(mid->layer(), 0);
    // An unknown name resolves to -1. That is reported, and root keeps layer 0 from the step
    // before.
    Ext::SetMaskLayer(root, "NoSuchLayer");
    EXPECT_EQ(root->layer(), 0);
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Layer -1 is not a layer (0..31); the layers are left as they are"));
}

TEST_F(EngineExtensionTest, VisibilityInTheMainCamera) {
    EXPECT_FALSE(Ext::IsVisibleInMainCamera(root)) << "no camera";
    auto camera = Engine::GameObject::Create("cam")->AddComponent<Engine::Camera>();
    // The mask has the bit for layer 5 alone. root starts on layer 0, so it becomes visible only
    // after its layer is changed.
    camera->setCullingMask(1 << 5);
    EXPECT_FALSE(Ext::IsVisibleInMainCamera(root));
    root->setLayer(5);
    EXPECT_TRUE(Ext::IsVisibleInMainCamera(root));
    EXPECT_FALSE(Ext::IsVisibleInMainCamera(nullptr));
}

TEST_F(EngineExtensionTest, ComponentLookUpsReportWhatIsMissing) {
    // The final true asks for an error in the log when nothing is found; the result is null in any
    // case. A null object gets its own message, because there is no object name to report.
    EXPECT_EQ(EngineUtils::GetComponent<Engine::SpriteRenderer>(root, true), nullptr);
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Get component SpriteRenderer error at root (GameObject)"));
    EXPECT_EQ(EngineUtils::GetComponent<Engine::SpriteRenderer>(std::shared_ptr<Engine::GameObject>(), true), nullptr);
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Get component SpriteRenderer error, SceneObject is null"));
    EXPECT_EQ(EngineUtils::FindSceneObject("nope", true), nullptr);
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Cannot find SceneObject : nope"));
    EXPECT_EQ(EngineUtils::FindSceneObject(root, "nope", true), nullptr);
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Cannot find SceneObject : nope at root"));
    auto renderer = Ext::GetOrNewComponent<Engine::SpriteRenderer>(mid);
    EXPECT_EQ(Ext::Com<Engine::SpriteRenderer>(mid), renderer);
    EXPECT_TRUE(Ext::HasComponent<Engine::SpriteRenderer>(mid));
    // A string in this place is the path of the child to look in, so root leads to the renderer on
    // mid.
    EXPECT_EQ(EngineUtils::GetComponent<Engine::SpriteRenderer>(root, "mid"), renderer);
    // By type name the existing renderer is returned, while AudioSource, which mid does not have
    // yet, is added on the spot.
    EXPECT_EQ(Ext::GetOrNewComponent(mid, "SpriteRenderer"), renderer);
    EXPECT_NE(Ext::GetOrNewComponent(mid, "AudioSource"), nullptr);
    EXPECT_EQ(EngineUtils::NullVector3.x, std::numeric_limits<float>::lowest());
}

}  // namespace

// Types with "Com" names for the id chain; declared bases come from the type registry.
struct PieceCom : Entity::AEntityCom {
    void OnDestroy() override {}
};
struct RedPieceCom : PieceCom {};
// Breaks the chain on purpose: its name does not end in "Com", although its bases and the type
// derived from it do.
struct Special : RedPieceCom {};
struct SpecialCom : Special {};
VESK_TYPE(PieceCom, Entity::AEntityCom);
VESK_TYPE(RedPieceCom, PieceCom);
VESK_TYPE(Special, RedPieceCom);
VESK_TYPE(SpecialCom, Special);

namespace {

TEST_F(EngineExtensionTest, ComIdsFollowTheBaseChainWhileNamesEndInCom) {
    auto ids = ComUtils::GetComIds(&Reflection::TypeOf<RedPieceCom>());
    ASSERT_NE(ids, nullptr);
    // The order runs from the type itself up to its bases, and the last two ids come from bases
    // declared in the entity code.
    EXPECT_EQ(*ids, (std::vector<std::string>{"Tech.Vesk.Client.Utils.RedPieceCom", "Tech.Vesk.Client.Utils.PieceCom",
                                              "Tech.Vesk.Client.Entity.AEntityCom", "Tech.Vesk.Client.Entity.IGameCom"}));
    // Compares the pointers, so an equal list built anew would fail here.
    EXPECT_EQ(ComUtils::GetComIds(&Reflection::TypeOf<RedPieceCom>()), ids) << "cached";
    auto special = ComUtils::GetComIds(&Reflection::TypeOf<SpecialCom>());
    // The walk ends at the first base without the ending, so RedPieceCom and PieceCom further up
    // are not reached.
    EXPECT_EQ(*special, std::vector<std::string>{"Tech.Vesk.Client.Utils.SpecialCom"}) << "stops at Special";
    auto own = ComUtils::GetComIds(&Reflection::TypeOf<Special>());
    EXPECT_EQ(own->front(), "Tech.Vesk.Client.Utils.Special") << "the type's own name comes first, whatever it ends with";
    EXPECT_EQ(ComUtils::GetComIds(nullptr), nullptr);
}

} // namespace
} // namespace Tech::Vesk::Client::Utils
