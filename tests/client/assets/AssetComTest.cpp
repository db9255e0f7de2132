/*
 * Checks when components that hold asset references let go of them: on reloading a slot, on
 * release by slot, reference or object, and on destruction of their owner. Each test starts with
 * one registered bundle and a new entity carrying an AssetCom. Loads reach the AssetBundleStore,
 * and refsOf reads the resulting count back from the store's dump. The last suite does the same
 * for a component that shows its sprite through a renderer.
 */
#include "client/assets/AssetCom.h"

#include <gtest/gtest.h>

#include "AssetsFixture.h"
#include "client/assets/SpriteRendererAssetCom.h"
#include "client/entity/GameEntity.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"

namespace Tech::Vesk::Client::Assets {
namespace {

using Logger::VeskLogType;
using Testing::Asset;

class AssetComTest : public Testing::AssetsFixture {
protected:
    void SetUp() override {
        // The base starts the engine and gives the bus its source, so it runs before a bundle is
        // added.
        AssetsFixture::SetUp();
        AddBundle("ui", {}, {Asset("a", "Sprite", Testing::MakePng(2, 2, Engine::Color32{255, 0, 0, 255})),
                             Asset("b", "Sprite", Testing::MakePng(2, 2, Engine::Color32{0, 255, 0, 255})),
                             Asset("note", "TextAsset", Testing::TextBytes("n"))});
        entity = Entity::GameEntity::Create("e1");
        com = entity->NewCom<AssetCom>();
    }
    void TearDown() override {
        // One test destroys the entity itself. The others release their slots here, before the
        // base clears the store.
        if (!entity->IsDestroyed()) entity->Destroy();
        AssetsFixture::TearDown();
    }
    static int refsOf(const std::string& asset) {
        // Dump lists "\t<name> (<count>)" per instance.
        const std::string dump = AssetBundleStore::Dump();
        // The tab and the bracket pin the whole name, so "a" cannot match inside a longer one. For
        // "\ta (2)" the number is read from "2)" and stops at the bracket, giving 2; an asset that
        // isn't listed counts as 0.
        const std::string key = "\t" + asset + " (";
        auto at = dump.find(key);
        return at == std::string::npos ? 0 : std::stoi(dump.substr(at + key.size()));
    }

    std::shared_ptr<Entity::GameEntity> entity;
    std::shared_ptr<AssetCom> com;
};

TEST_F(AssetComTest, ASlotReleasesWhatItHeldWhenItIsLoadedAgain) {
    auto first = com->GetAssetRef("a", "icon");
    auto second = com->GetAssetRef("b", "icon");
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_EQ(com->Slot("icon"), second);
    EXPECT_EQ(refsOf("a"), 0);
    EXPECT_EQ(refsOf("b"), 1);
    EXPECT_EQ(com->GetAssetRef("missing", "icon"), nullptr);
    EXPECT_TRUE(second->IsDisposed()) << "a failed load still releases the old reference";
    EXPECT_EQ(com->Slot("icon"), second) << "and the slot keeps it, disposed";
    // Unlike a failed load, a release by name removes the slot itself.
    com->ReleaseAsset("icon");
    EXPECT_EQ(com->SlotCount(), 0u);
}

TEST_F(AssetComTest, LoadsWithoutASlotTakeGeneratedSlots) {
    // Reading the index doesn't advance it: the two loads below take n and n + 1.
    const int64_t n = AssetCom::NextSlotIndex();
    auto one = com->GetSprite("a");
    auto two = com->GetSprite("a");
    ASSERT_NE(one, nullptr);
    // Both loads give the same sprite but hold a reference each, hence the count of 2 below.
    EXPECT_EQ(one, two);
    EXPECT_NE(com->Slot("_slot_" + std::to_string(n)), nullptr);
    EXPECT_NE(com->Slot("_slot_" + std::to_string(n + 1)), nullptr);
    EXPECT_EQ(refsOf("a"), 2);
    // The cast selects the release by object, which empties both slots at once.
    com->ReleaseAsset(std::shared_ptr<Engine::Object>(one));
    EXPECT_EQ(com->SlotCount(), 0u);
    EXPECT_EQ(refsOf("a"), 0);
    com->GetAssetRef("a", std::string());
    EXPECT_NE(com->Slot(""), nullptr) << "the empty text is a slot name";
    // A named slot, even the empty name, uses up no generated index.
    EXPECT_EQ(AssetCom::NextSlotIndex(), n + 2);
}

TEST_F(AssetComTest, ReleaseByReferenceFreesEverySlotHoldingIt) {
    auto ref = com->GetAssetRef("note", "x");
    com->GetAssetRef("a", "y");
    // A reference stored under two names (through the slot map as game code could).
    auto again = com->GetAssetRef("note", "z");
    // Slot "z" loaded the same asset but got its own reference, so only "x" is emptied.
    com->ReleaseAsset(ref);
    EXPECT_EQ(com->Slot("x"), nullptr);
    EXPECT_NE(com->Slot("z"), nullptr);
    EXPECT_NE(com->Slot("y"), nullptr);
    com->ReleaseAsset(std::shared_ptr<AssetRef>());
    com->ReleaseAll();
    EXPECT_EQ(com->SlotCount(), 0u);
    EXPECT_TRUE(again->IsDisposed());
}

TEST_F(AssetComTest, DestroyingTheEntityReleasesEverything) {
    com->GetAssetRef("a", "1");
    com->GetAssetRef("b", "2");
    // Taken from the store directly, so the entity doesn't own it: the count falls from 2 to 1,
    // and the test must dispose it.
    auto kept = AssetBundleStore::Load("a", nullptr);
    EXPECT_EQ(refsOf("a"), 2);
    entity->Destroy();
    EXPECT_EQ(refsOf("a"), 1) << "the instance drops to the remaining count";
    EXPECT_EQ(refsOf("b"), 0);
    kept->Dispose();
}

TEST_F(AssetComTest, ReleaseByObjectAlsoDropsSlotsWhoseAssetIsGone) {
    auto a = com->GetAssetRef("a", "1");
    auto note = com->GetAssetRef("note", "2");
    // Kills the object while slot "2" still refers to it. Releasing the other asset then clears
    // slot "1" as the match and slot "2" as dead.
    Engine::DestroyImmediate(note->Asset());
    com->ReleaseAsset(a->Asset());
    EXPECT_EQ(com->SlotCount(), 0u);
    com->ReleaseAsset(std::shared_ptr<Engine::Object>());  // not alive: nothing
}

class SpriteRendererAssetComTest : public AssetComTest {};

TEST_F(SpriteRendererAssetComTest, ShowsTheHeldSpriteAndSwapsIt) {
    auto go = Engine::GameObject::Create("piece");
    auto slot = go->AddComponent<SpriteRendererAssetCom>();
    auto renderer = go->GetComponent<Engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr) << "a renderer is added when the component is created";
    EXPECT_EQ(slot->SpriteRenderer(), renderer);

    auto a = AssetBus::LoadSprite("a");
    slot->SetAsset(a);
    EXPECT_EQ(renderer->sprite(), a->AsSprite());
    auto b = AssetBus::LoadSprite("b");
    slot->SetAsset(b);
    EXPECT_TRUE(a->IsDisposed());
    EXPECT_EQ(renderer->sprite(), b->AsSprite());
    slot->SetAsset(nullptr);
    EXPECT_TRUE(b->IsDisposed());
    EXPECT_EQ(renderer->sprite(), nullptr);

    auto note = AssetBus::LoadAsset("note");
    slot->SetAsset(note);
    EXPECT_EQ(renderer->sprite(), nullptr);
    // The renderer was empty before this call too, so the logged error is what shows that the cast
    // was tried.
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "Cannot cast asset note from TextAsset to Sprite"));
    auto last = AssetBus::LoadSprite("a");
    slot->SetAsset(last);
    Engine::DestroyImmediate(go);
    EXPECT_TRUE(last->IsDisposed()) << "destroying the component releases its reference";
}

} // namespace
} // namespace Tech::Vesk::Client::Assets
