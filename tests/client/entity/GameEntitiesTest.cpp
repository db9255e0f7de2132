/*
 * Checks the registry that finds entities by id, by tag and by main component. GameEntity::Create
 * enters an entity, and Destroy takes it out of both the id registry and the tag index. The tests
 * build small sets of entities, change them through the entity or through GameEntities, and
 * compare the ids that come back. Probe components write to the shared journal, which shows when
 * and in what order entities were destroyed.
 */
#include "client/entity/GameEntities.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "client/entity/EntityTestComs.h"

namespace Tech::Vesk::Client::Entity {
namespace {

using namespace EntityTests;
using Logger::VeskLogType;
using Entities = std::vector<std::shared_ptr<GameEntity>>;
using Strings = std::vector<std::string>;

class GameEntitiesTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }

    static Strings ids(const Entities& entities) {
        Strings out;
        for (const auto& e : entities) out.push_back(e->ID());
        return out;
    }
    static Strings sortedIdsWithTag(std::string_view tag) {
        auto found = GameEntities::FindWithTag(tag);
        if (!found) return {"<none>"};
        Strings out = ids(*found);
        std::sort(out.begin(), out.end());
        return out;
    }

    Testing::LogCapture log;
};

TEST_F(GameEntitiesTest, ARepeatedIdDestroysTheOlderEntity) {
    auto older = GameEntity::Create("dup", {"old"});
    auto probe = std::make_shared<ProbeCom>("old-probe");
    older->AddCom(probe);
    // Drops "old-probe:init", so the journal then holds only what the second Create causes.
    journal.clear();

    auto newer = GameEntity::Create("dup", {"new"});
    EXPECT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Count(VeskLogType::Error, "Repeated Entity : dup"), 1);
    EXPECT_TRUE(older->IsDestroyed());
    EXPECT_EQ(journal, Strings{"old-probe:destroy"});
    EXPECT_FALSE(newer->IsDestroyed());
    // Destroying the older entity must not take out the entry that the newer one now has under the
    // same id.
    EXPECT_EQ(GameEntities::Get("dup"), newer);
    EXPECT_EQ(ids(GameEntities::GetEntitiesEnumerator()), Strings{"dup"});
    EXPECT_EQ(sortedIdsWithTag("old"), Strings{});
    EXPECT_EQ(sortedIdsWithTag("new"), Strings{"dup"});
}

TEST_F(GameEntitiesTest, AddingTheRegisteredEntityAgainKeepsIt) {
    auto entity = GameEntity::Create("e1");
    // The same object under its own id is no repeat: it is neither destroyed nor logged as an
    // error. Null is ignored just as quietly.
    GameEntities::Add(entity);
    GameEntities::Add(nullptr);
    EXPECT_FALSE(entity->IsDestroyed());
    EXPECT_EQ(GameEntities::Get("e1"), entity);
    EXPECT_EQ(GameEntities::GetEntitiesEnumerator().size(), 1u);
    EXPECT_EQ(log.Count(), 0);
}

TEST_F(GameEntitiesTest, GetAndGetOrNew) {
    auto existing = GameEntity::Create("e1");
    EXPECT_EQ(GameEntities::Get("missing"), nullptr);
    EXPECT_EQ(GameEntities::GetOrNew("e1"), existing);
    auto made = GameEntities::GetOrNew("e2");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ID(), "e2");
    EXPECT_EQ(GameEntities::Get("e2"), made);
    EXPECT_EQ(log.Count(), 0);
}

TEST_F(GameEntitiesTest, RemoveTakesTheEntryOutWithoutDestroying) {
    auto entity = GameEntity::Create("e1");
    // Only the registry entry goes. The entity stays alive here because the test still holds a
    // pointer to it.
    GameEntities::Remove(entity);
    GameEntities::Remove(nullptr);
    EXPECT_EQ(GameEntities::Get("e1"), nullptr);
    EXPECT_FALSE(entity->IsDestroyed());
}

TEST_F(GameEntitiesTest, DestroyAllDestroysEveryEntityInRegistryOrder) {
    GameEntities::DestroyAll(); // empty registry: nothing happens
    EXPECT_EQ(log.Count(), 0);

    Entities made;
    for (const char* id : {"e1", "e2", "e3"}) {
        made.push_back(GameEntity::Create(id, {"all"}));
        made.back()->AddCom(std::make_shared<ProbeCom>(id));
    }
    // An entity made while DestroyAll runs is not part of that pass.
    auto spawner = std::make_shared<ProbeCom>("spawner");
    spawner->onDestroy = [](ProbeCom&) { GameEntity::Create("late"); };
    // Attached to e2, so "late" is created in the middle of the pass, with e3 still to be
    // destroyed.
    made[1]->AddCom(spawner);
    journal.clear();

    GameEntities::DestroyAll();
    // Entities go in the order they were created, and the components within one in the order they
    // were added, hence "spawner" between "e2" and "e3".
    EXPECT_EQ(journal, (Strings{"e1:destroy", "e2:destroy", "spawner:destroy", "e3:destroy"}));
    for (const auto& e : made) {
        EXPECT_TRUE(e->IsDestroyed());
        EXPECT_EQ(GameEntities::Get(e->ID()), nullptr);
    }
    EXPECT_EQ(sortedIdsWithTag("all"), Strings{});
    // "late" was registered during the pass and survives it as the only entry.
    EXPECT_EQ(ids(GameEntities::GetEntitiesEnumerator()), Strings{"late"});
}

TEST_F(GameEntitiesTest, RegistryOrderSurvivesRemovals) {
    // Enough removals to make the registry close its gaps.
    Entities made;
    for (int i = 0; i < 200; ++i) made.push_back(GameEntity::Create(fmt::format("e{}", i)));
    Strings expected;
    for (int i = 0; i < 200; ++i) {
        // Destroys 150 of the 200 entities and keeps e0, e4, e8 and so on up to e196.
        if (i % 4 != 0) made[i]->Destroy();
        else expected.push_back(made[i]->ID());
    }
    auto extra = GameEntity::Create("extra");
    expected.push_back("extra");
    // The 50 survivors keep their relative order and the new entity comes last, 51 ids in all.
    EXPECT_EQ(ids(GameEntities::GetEntitiesEnumerator()), expected);
    // Lookup by id must still reach the right entity after entries have moved to close gaps.
    for (int i = 0; i < 200; i += 4) EXPECT_EQ(GameEntities::Get(made[i]->ID()), made[i]);
    EXPECT_EQ(GameEntities::Get("e1"), nullptr);
    EXPECT_EQ(GameEntities::Get("extra"), extra);
}

TEST_F(GameEntitiesTest, FindWithMainComMatchesTheFirstComponentOnly) {
    auto a = GameEntity::Create("a");
    a->NewCom<DerivedCom>();
    a->NewCom<OtherCom>();
    auto b = GameEntity::Create("b");
    // OtherCom goes in first, so b is not found through its DerivedCom; only the AEntityCom
    // search, which any of these components satisfies, lists it.
    b->NewCom<OtherCom>();
    b->NewCom<DerivedCom>();
    auto c = GameEntity::Create("c");
    c->NewCom<BaseCom>();
    // Has no component and therefore no main component, so no search returns it.
    GameEntity::Create("d");

    EXPECT_EQ(ids(GameEntities::FindWithMainCom<BaseCom>()), (Strings{"a", "c"}));
    EXPECT_EQ(ids(GameEntities::FindWithMainCom<IScorable>()), Strings{"a"});
    EXPECT_EQ(ids(GameEntities::FindWithMainCom<AEntityCom>()), (Strings{"a", "b", "c"}));
    EXPECT_EQ(ids(GameEntities::FindWithMainCom<ProbeCom>()), Strings{});
    c->Destroy();
    EXPECT_EQ(ids(GameEntities::FindWithMainCom<BaseCom>()), Strings{"a"});
}

TEST_F(GameEntitiesTest, EntityTagOperations) {
    auto entity = GameEntity::Create("e1", {"red", "", "big", "red"});
    // Of the four tags given, the empty one and the second "red" are dropped, and the rest keep
    // their order.
    EXPECT_EQ(entity->Tags(), (Strings{"red", "big"}));
    entity->AddTag("fast");
    entity->AddTag("");
    entity->RemoveTag("big");
    entity->RemoveTag("missing");
    entity->RemoveTag("");
    EXPECT_EQ(entity->Tags(), (Strings{"red", "fast"}));

    struct Case {
        const char* tag;
        bool has;
    };
    for (const auto& c : {Case{"red", true}, Case{"fast", true}, Case{"big", false}, Case{"", false}}) {
        EXPECT_EQ(entity->HasTag(c.tag), c.has) << c.tag;
        // The index has to agree with the entity: "red" finds e1, the removed "big" gives an empty
        // list, and the empty tag gives no list.
        EXPECT_EQ(sortedIdsWithTag(c.tag), c.has ? Strings{"e1"} : (*c.tag ? Strings{} : Strings{"<none>"}))
            << c.tag;
    }
}

TEST_F(GameEntitiesTest, FindWithTagListsCarriersAndTellsEmptyFromNone) {
    auto a = GameEntity::Create("a", {"piece"});
    auto b = GameEntity::Create("b", {"piece", "red"});
    GameEntity::Create("c");

    EXPECT_FALSE(GameEntities::FindWithTag("").has_value());
    // A tag that nobody carries is a valid question with an empty answer; only the empty tag
    // yields no value.
    auto unknown = GameEntities::FindWithTag("nobody");
    ASSERT_TRUE(unknown.has_value());
    EXPECT_TRUE(unknown->empty());
    EXPECT_EQ(sortedIdsWithTag("piece"), (Strings{"a", "b"}));

    b->RemoveTag("piece");
    EXPECT_EQ(sortedIdsWithTag("piece"), Strings{"a"});
    // The index-level operations: indexing twice keeps one entry.
    GameEntities::AddTag(b, "piece");
    GameEntities::AddTag(b, "piece");
    EXPECT_EQ(sortedIdsWithTag("piece"), (Strings{"a", "b"}));
    GameEntities::RemoveTag(a, "piece");
    // One removal is enough although b was indexed twice, which confirms that the second AddTag
    // left no extra entry.
    GameEntities::RemoveTag(b, "piece");
    GameEntities::RemoveTag(nullptr, "piece");
    EXPECT_EQ(sortedIdsWithTag("piece"), Strings{});
}

TEST_F(GameEntitiesTest, ADestroyedEntityLeavesTheTagIndexButKeepsItsTags) {
    auto gone = GameEntity::Create("gone", {"piece"});
    auto kept = GameEntity::Create("kept", {"piece"});
    gone->Destroy();

    EXPECT_EQ(sortedIdsWithTag("piece"), Strings{"kept"});
    // Destroy clears the index but not the entity's own list, so its tags can still be read
    // afterwards.
    EXPECT_TRUE(gone->HasTag("piece"));
    EXPECT_EQ(gone->Tags(), Strings{"piece"});

    // After Destroy, both routes refuse a new tag: the entity doesn't store it and the index
    // doesn't list it.
    gone->AddTag("late");
    GameEntities::AddTag(gone, "late");
    EXPECT_FALSE(gone->HasTag("late"));
    EXPECT_EQ(sortedIdsWithTag("late"), Strings{});
}

} // namespace
} // namespace Tech::Vesk::Client::Entity
