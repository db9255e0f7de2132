/*
 * Checks the component that ties an entity to a scene object. It can make an object, adopt one or
 * copy a template, and the object ends up with the entity's name. Position and child calls pass
 * through to the object, and a height component builds on it by adding a child node. Destruction
 * runs both ways: destroying the entity takes the object with it, and a proxy on the object takes
 * the entity down when the object dies.
 */
#include "client/entity/SceneObjectCom.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/core/IsAlive.h"
#include "client/entity/GameEntities.h"
#include "client/entity/GameEntity.h"
#include "client/entity/HeightCom.h"
#include "client/entity/SceneObjectProxy.h"
#include "common/VeskEngineFixture.h"
#include "lite/msg/MsgData.h"

namespace Tech::Vesk::Client::Entity {
namespace {

class SceneObjectComTest : public Testing::VeskEngineFixture {
protected:
    // Entities go before the base fixture is torn down, because destroying an entity also destroys
    // its scene object.
    void TearDown() override {
        GameEntities::DestroyAll();
        VeskEngineFixture::TearDown();
    }
};

TEST_F(SceneObjectComTest, ANewComponentMakesAnObjectNamedAfterTheEntity) {
    auto entity = GameEntity::Create("e7");
    auto com = entity->NewCom<SceneObjectCom>();
    ASSERT_TRUE(IsAlive(com->GO()));
    EXPECT_EQ(com->GO()->name(), "e7");
    EXPECT_EQ(Engine::GameObject::Find("e7"), com->GO());
    // Kept in a local because com->GO() answers null once the entity is destroyed.
    auto go = com->GO();
    entity->Destroy();
    EXPECT_FALSE(IsAlive(go));
    EXPECT_EQ(com->GO(), nullptr);
    EXPECT_EQ(com->ToString(), "<Destroyed>");
}

TEST_F(SceneObjectComTest, AdoptsAnObjectOrCopiesATemplate) {
    auto adopted = Engine::GameObject::Create("mine");
    auto a = GameEntity::Create("a");
    a->AddCom(std::make_shared<SceneObjectCom>(adopted));
    EXPECT_EQ(a->GetCom<SceneObjectCom>()->GO(), adopted);
    // Adoption renames the object, so "mine" becomes "a".
    EXPECT_EQ(adopted->name(), "a");

    auto tmpl = Engine::GameObject::CreateTemplate("Piece");
    Engine::GameObject::CreateTemplate("Shine")->SetParent(tmpl);
    auto b = GameEntity::Create("b");
    b->AddCom(std::make_shared<SceneObjectCom>(tmpl, Vector3(3, 4, 0)));
    auto com = b->GetCom<SceneObjectCom>();
    ASSERT_NE(com, nullptr);
    EXPECT_NE(com->GO(), tmpl);
    EXPECT_EQ(com->Pos(), Vector3(3, 4, 0));
    EXPECT_TRUE(com->HasChild("Shine"));
    EXPECT_EQ(tmpl->name(), "Piece") << "the template is untouched";
    EXPECT_EQ(com->ToString(), "SceneObjectCom(name=b,pos=(3, 4, 0))");
}

TEST_F(SceneObjectComTest, PositionsAndChildrenGoThroughTheObject) {
    auto entity = GameEntity::Create("p");
    auto com = entity->NewCom<SceneObjectCom>();
    auto board = Engine::GameObject::Create("board");
    board->transform().setLocalPosition({10, 0, 0});
    com->SetPos({1, 2, 3});
    com->SetParent(board);
    EXPECT_EQ(com->Pos(), Vector3(1, 2, 3)) << "world position kept";
    // The board stands at x = 10, so keeping world x = 1 needs local x = 1 - 10 = -9.
    EXPECT_EQ(com->LocalPos(), Vector3(-9, 2, 3));
    com->SetLocalPosXY({0, 0});
    // The XY setters leave z alone, so the 3 from SetPos survives both of them.
    EXPECT_EQ(com->LocalPos(), Vector3(0, 0, 3));
    com->SetPosXY({5, 6});
    EXPECT_EQ(com->Pos(), Vector3(5, 6, 3));
    com->SetPosZ(1);
    EXPECT_EQ(com->PosZ(), 1);
    // Under a parent the printed name is a path, here board.p instead of p.
    EXPECT_EQ(com->ToString(), "SceneObjectCom(name=board.p,pos=(5, 6, 1))");

    auto child = com->GetOrNewChild("glow");
    EXPECT_EQ(com->GetOrNewChild("glow"), child);
    EXPECT_TRUE(com->IsChild(child));
    com->RemoveChild("glow");
    EXPECT_FALSE(com->HasChild("glow"));
    EXPECT_EQ(com->RectTransform(), nullptr);
}

TEST_F(SceneObjectComTest, HeightComLiftsAChildNode) {
    auto entity = GameEntity::Create("h");
    auto height = entity->NewCom<HeightCom>();
    EXPECT_EQ(entity->MainCom(), height);
    // Only HeightCom was added, yet there are two components, as it brings its own SceneObjectCom
    // and still is the main one.
    ASSERT_EQ(entity->GetComsEnumerator().size(), 2u);
    auto objectCom = entity->GetCom<SceneObjectCom>();
    EXPECT_EQ(height->GOCom(), objectCom);
    ASSERT_TRUE(IsAlive(height->GO()));
    EXPECT_EQ(height->GO()->name(), "height_root");
    EXPECT_EQ(height->GO()->parent(), objectCom->GO());
    height->SetHeight(2);
    // The height goes into both y and z, so 2 gives (0, 2, 2).
    EXPECT_EQ(height->GO()->transform().localPosition(), Vector3(0, 2, 2));
    EXPECT_EQ(height->Height(), 2);
    auto node = height->GO();
    entity->Destroy();
    EXPECT_FALSE(IsAlive(node));
    EXPECT_EQ(height->Height(), 0);
}

TEST_F(SceneObjectComTest, AProxyReportsTheObjectsLifeOnce) {
    auto entity = GameEntity::Create("x");
    auto com = entity->NewCom<SceneObjectCom>();
    std::vector<std::string> heard;
    // Each listener copies its name, since the loop variable changes with each pass. The "+msg"
    // suffix would reveal a message object, so the plain strings expected below also show that
    // none is passed.
    for (auto name : {SceneObjectProxy::Event_OnStart, SceneObjectProxy::Event_OnActivate,
                      SceneObjectProxy::Event_OnDeactivate, SceneObjectProxy::Event_OnDestroy})
        entity->AddListener(name, Msg::MsgListener([&heard, name](Msg::MsgData* msg) {
                                heard.push_back(std::string(name) + (msg ? "+msg" : ""));
                            }));
    auto proxy = com->GO()->AddComponent<SceneObjectProxy>();
    proxy->Init(entity);
    EXPECT_EQ(heard, (std::vector<std::string>{"SceneObjectCom:OnActivate", "SceneObjectCom:OnStrt"}));
    com->GO()->SetActive(false);
    com->GO()->SetActive(true);
    // Two reports from the start and two from switching off and on make four, so reactivation does
    // not report a second start.
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[2], "SceneObjectCom:OnDeactivate");
    EXPECT_EQ(heard[3], "SceneObjectCom:OnActivate");

    heard.clear();
    // The object's death destroys the entity, which owns that same object. The count of one shows
    // that this circle does not report the destruction twice.
    Engine::DestroyImmediate(com->GO());
    EXPECT_TRUE(entity->IsDestroyed());
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "SceneObjectCom:OnDestroy"), 1);
    EXPECT_EQ(GameEntities::Get("x"), nullptr);
}

} // namespace
} // namespace Tech::Vesk::Client::Entity
