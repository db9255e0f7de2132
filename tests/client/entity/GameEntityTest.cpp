/*
 * Checks an entity's life from creation to destruction: ids, adding and finding components, text
 * form, and who keeps whom alive. Components come in through AddCom, NewCom or GetOrNewCom, which
 * put them in the entity's list and call OnInit; Destroy calls OnDestroy on them and empties the
 * list. The test components write to the shared journal and can throw on demand, so the tests can
 * compare call order and the log after failures. Lookup and creation are tested both through
 * templates and through run-time type descriptors.
 */
#include "client/entity/GameEntity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/core/TypeRegistry.h"
#include "client/entity/AOnFrameCom.h"
#include "client/entity/GameEntities.h"
#include "client/entity/EffectPlayerCom.h"
#include "client/entity/EntityTestComs.h"
#include "client/entity/GameEntities.h"
#include "lite/msg/MsgData.h"

namespace Tech::Vesk::Client::Entity {
namespace {

using namespace EntityTests;
using Logger::VeskLogType;
using Reflection::TypeOf;
using Strings = std::vector<std::string>;

class GameEntityTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }

    // The one Error record, or a failure naming what was logged.
    Testing::CapturedRecord onlyError() const {
        // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a
        // value. With no error logged, the caller gets an empty record and its own comparisons
        // fail as well.
        auto errors = log.messages(VeskLogType::Error);
        EXPECT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.formatted());
        for (const auto& record : log.records())
            if (record.type == VeskLogType::Error) return record;
        return {};
    }

    Testing::LogCapture log;
};

TEST_F(GameEntityTest, GeneratedIdsCountFromZeroAndSkipGivenIds) {
    auto first = GameEntity::Create();
    auto named = GameEntity::Create("named");
    auto second = GameEntity::Create();
    auto third = GameEntity::Create();
    EXPECT_EQ(first->ID(), "GameEntity_0");
    EXPECT_EQ(named->ID(), "named");
    // The entity with a given id used up no number, so the second generated id is 1 and not 2.
    EXPECT_EQ(second->ID(), "GameEntity_1");
    EXPECT_EQ(third->ID(), "GameEntity_2");
    EXPECT_EQ(GameEntities::Get("GameEntity_1"), second);
    EXPECT_FALSE(first->IsDestroyed());
}

TEST_F(GameEntityTest, MainComIsTheFirstComponentAddedUntilDestroy) {
    auto entity = GameEntity::Create("e1");
    EXPECT_EQ(entity->MainCom(), nullptr);
    auto probe = std::make_shared<ProbeCom>("main");
    EXPECT_EQ(entity->AddCom(probe), probe);
    auto other = entity->NewCom<OtherCom>();
    auto derived = entity->NewCom(&TypeOf<DerivedCom>());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(entity->MainCom(), probe);
    auto coms = entity->GetComsEnumerator();
    ASSERT_EQ(coms.size(), 3u);
    // The list keeps the order of adding, whichever form created the component: probe, other,
    // derived.
    EXPECT_EQ(coms[1], other);
    EXPECT_EQ(coms[2], derived);
    EXPECT_EQ(probe->Entity(), entity);
    EXPECT_EQ(other->Entity(), entity);

    entity->Destroy();
    // MainCom is the first entry of the list, so it turns null once Destroy has emptied the list.
    EXPECT_EQ(entity->MainCom(), nullptr);
    EXPECT_TRUE(entity->GetComsEnumerator().empty());
    EXPECT_EQ(log.Count(), 0);
}

TEST_F(GameEntityTest, TemplateGetComFindsTheFirstOfATypeBaseOrInterface) {
    auto entity = GameEntity::Create("e1");
    auto other = entity->NewCom<OtherCom>();
    auto first = entity->NewCom<DerivedCom>();
    auto second = entity->NewCom<DerivedCom>();
    ASSERT_NE(first, nullptr);

    EXPECT_EQ(entity->GetCom<DerivedCom>(), first);
    EXPECT_EQ(entity->GetCom<BaseCom>(), first);
    ASSERT_NE(entity->GetCom<IScorable>(), nullptr);
    // IScorable is a second base of DerivedCom, so its pointer can differ in address from the
    // object's own. The cast makes the same adjustment before comparing.
    EXPECT_EQ(entity->GetCom<IScorable>().get(), static_cast<IScorable*>(first.get()));
    EXPECT_EQ(entity->GetCom<OtherCom>(), other);
    // Each component here is an AEntityCom, so the search stops at the one added first.
    EXPECT_EQ(entity->GetCom<AEntityCom>(), other);
    EXPECT_EQ(entity->GetCom<IGameCom>(), other);
    EXPECT_EQ(entity->GetCom<ProbeCom>(), nullptr);
    EXPECT_TRUE(entity->HasCom<IScorable>());
    EXPECT_FALSE(entity->HasCom<ProbeCom>());
    // Confirms that there really were two DerivedCom objects, so that getting "first" above means
    // the earlier one wins.
    EXPECT_NE(second, first);
}

TEST_F(GameEntityTest, RunTimeGetComFollowsDeclaredBases) {
    auto entity = GameEntity::Create("e1");
    auto other = entity->NewCom<OtherCom>();
    auto first = entity->NewCom<DerivedCom>();
    entity->NewCom<DerivedCom>();
    // Has no VESK_TYPE entry and so no declared bases. The case for its own type below shows that
    // an exact match needs none.
    auto unregistered = entity->NewCom<UnregisteredCom>();

    struct Case {
        const char* what;
        const Reflection::TypeDescriptor* type;
        std::shared_ptr<IGameCom> expected;
    };
    const std::vector<Case> cases = {
        {"own type", &TypeOf<DerivedCom>(), first},
        {"declared base", &TypeOf<BaseCom>(), first},
        {"declared interface", &TypeOf<IScorable>(), first},
        {"framework base", &TypeOf<AEntityCom>(), other},
        {"component interface", &TypeOf<IGameCom>(), other},
        {"unregistered class by its own type", &TypeOf<UnregisteredCom>(), unregistered},
        {"absent type", &TypeOf<ProbeCom>(), nullptr},
        {"null descriptor", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entity->GetCom(c.type), c.expected) << c.what;
        // HasCom must give the same answer as GetCom, including false for an absent type and for a
        // null descriptor.
        EXPECT_EQ(entity->HasCom(c.type), c.expected != nullptr) << c.what;
    }
}

TEST_F(GameEntityTest, FrameworkTypesDeclareTheirBases) {
    struct Case {
        const Reflection::TypeDescriptor& type;
        const Reflection::TypeDescriptor& base;
        bool isA;
    };
    // AOnFrameCom reaches IGameCom only through AEntityCom, so IsA has to follow bases of bases.
    // EffectPlayerCom is no IGameCom despite its name, which the failed creation further down
    // relies on.
    const std::vector<Case> cases = {
        {TypeOf<AEntityCom>(), TypeOf<IGameCom>(), true},
        {TypeOf<AOnFrameCom>(), TypeOf<AEntityCom>(), true},
        {TypeOf<AOnFrameCom>(), TypeOf<IGameCom>(), true},
        {TypeOf<AOnFrameCom>(), TypeOf<IOnFrame>(), true},
        {TypeOf<GameEntity>(), TypeOf<Msg::MsgDispatcher>(), true},
        {TypeOf<GameEntity>(), TypeOf<Sys::IDestroyable>(), true},
        {TypeOf<EffectPlayerCom>(), TypeOf<IGameCom>(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type.IsA(c.base), c.isA) << c.type.QualifiedName() << " / " << c.base.QualifiedName();
    // Compares addresses: the lookup by dotted name must return the very descriptor that TypeOf
    // gives, not an equal copy.
    EXPECT_EQ(Reflection::TypeRegistry::FindByName("Tech.Vesk.Client.Entity.GameEntity"), &TypeOf<GameEntity>());
}

TEST_F(GameEntityTest, RunTimeNewComCreatesAndInitialisesTheDescribedType) {
    auto entity = GameEntity::Create("e1");
    // Found by name, as data-driven code finds it.
    auto com = entity->NewCom(Reflection::TypeRegistry::FindByName("EntityTests.ProbeCom"));
    // The run-time form knows the class only through its descriptor, so the cast checks that the
    // right one was built.
    auto probe = std::dynamic_pointer_cast<ProbeCom>(com);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Entity(), entity);
    EXPECT_EQ(journal, Strings{"probe:init"});
    EXPECT_EQ(entity->NewCom(nullptr), nullptr);
    // The call with a null descriptor added nothing, so the probe is still alone.
    EXPECT_EQ(entity->GetComsEnumerator().size(), 1u);
}

TEST_F(GameEntityTest, GetOrNewComCreatesOnlyWhenNoneIsFound) {
    auto entity = GameEntity::Create("e1");
    auto made = entity->GetOrNewCom<ProbeCom>();
    EXPECT_EQ(entity->GetOrNewCom<ProbeCom>(), made);
    auto base = entity->GetOrNewCom(&TypeOf<BaseCom>());
    EXPECT_NE(std::dynamic_pointer_cast<BaseCom>(base), nullptr);
    EXPECT_EQ(entity->GetOrNewCom(&TypeOf<BaseCom>()), base);
    EXPECT_EQ(entity->GetOrNewCom(nullptr), nullptr);
    EXPECT_EQ(entity->GetComsEnumerator().size(), 2u);
    // One entry shows that the second GetOrNewCom did not initialise the probe again. BaseCom
    // doesn't write an init event, so it leaves no trace here.
    EXPECT_EQ(journal, Strings{"probe:init"});
}

TEST_F(GameEntityTest, ComponentsThatCannotBeCreatedAreLoggedAndNotAdded) {
    struct Case {
        const char* what;
        // Returns shared_ptr<void> so that the template and run-time forms, whose result types
        // differ, fit in one table.
        std::function<std::shared_ptr<void>(GameEntity&)> create;
        std::string expectedText;
        std::string exceptionMessage; // empty: logged without exception
    };
    const std::vector<Case> cases = {
        {"throwing constructor, template form",
         [](GameEntity& e) { return e.NewCom<ThrowingCom>(); },
         "Create component error, id=e1, comType=EntityTests.ThrowingCom", "constructor failed"},
        {"throwing constructor, run-time form",
         [](GameEntity& e) { return e.NewCom(&TypeOf<ThrowingCom>()); },
         "Create component error, id=e1, comType=EntityTests.ThrowingCom", "constructor failed"},
        {"not an IGameCom",
         [](GameEntity& e) { return e.NewCom(&TypeOf<EffectPlayerCom>()); },
         "Create component error, id=e1, comType=Tech.Vesk.Client.Entity.EffectPlayerCom", ""},
        {"no default constructor",
         [](GameEntity& e) { return e.NewCom(&TypeOf<NoDefaultCom>()); },
         "Create component error, id=e1, comType=EntityTests.NoDefaultCom", ""},
    };
    for (const auto& c : cases) {
        auto entity = GameEntity::Create("e1");
        // The registry still holds "e1" from the case before, so from the second case on Create
        // logs a repeated-entity error. Without this clear, onlyError would count two.
        log.Clear();
        EXPECT_EQ(c.create(*entity), nullptr) << c.what;
        auto error = onlyError();
        EXPECT_EQ(error.message, c.expectedText) << c.what;
        EXPECT_EQ(error.exceptionMessage, c.exceptionMessage) << c.what;
        // An exception is attached only when the constructor threw. A type that is no component,
        // or has no default constructor, is turned down without one.
        EXPECT_EQ(error.exception != nullptr, !c.exceptionMessage.empty()) << c.what;
        EXPECT_TRUE(entity->GetComsEnumerator().empty()) << c.what;
        EXPECT_FALSE(entity->IsDestroyed()) << c.what;
    }
}

TEST_F(GameEntityTest, AComponentIsInTheListDuringItsOnInit) {
    auto entity = GameEntity::Create("e1");
    auto probe = std::make_shared<ProbeCom>("p");
    bool foundItself = false;
    bool isMain = false;
    probe->onInit = [&](ProbeCom& self) {
        auto owner = self.Entity();
        if (!owner) return;
        // ProbeCom calls the base OnInit before this hook, so Entity() is already set; the
        // component must also be in the list by then for GetCom to find it.
        foundItself = owner->GetCom<ProbeCom>().get() == &self;
        isMain = owner->MainCom().get() == &self;
    };
    entity->AddCom(probe);
    EXPECT_TRUE(foundItself);
    EXPECT_TRUE(isMain);
}

TEST_F(GameEntityTest, AFailingOnInitIsLoggedAndTheComponentStays) {
    auto entity = GameEntity::Create("e1");
    auto probe = std::make_shared<ProbeCom>("p");
    probe->failInit = true;
    // AddCom returns the component even though its OnInit threw; the failure shows only in the
    // log.
    EXPECT_EQ(entity->AddCom(probe), probe);
    auto error = onlyError();
    EXPECT_EQ(error.message, "Call OnInit() error, id=e1, comType=EntityTests.ProbeCom, error=init failed");
    EXPECT_EQ(error.exceptionMessage, "init failed");
    EXPECT_EQ(entity->GetCom<ProbeCom>(), probe);

    entity->Destroy();
    // OnDestroy is still called after a failed OnInit, so a component must cope with being
    // destroyed half initialised.
    EXPECT_EQ(journal, (Strings{"p:init", "p:destroy"}));
}

TEST_F(GameEntityTest, AddComOrNewComOnADestroyedEntityDoesNothing) {
    auto entity = GameEntity::Create("e1");
    entity->Destroy();
    auto probe = std::make_shared<ProbeCom>("late");
    // The refused component isn't initialised either: the journal stays empty and nothing is
    // logged.
    EXPECT_EQ(entity->AddCom(probe), nullptr);
    EXPECT_EQ(entity->NewCom<ProbeCom>(), nullptr);
    EXPECT_EQ(entity->NewCom(&TypeOf<ProbeCom>()), nullptr);
    EXPECT_EQ(entity->GetOrNewCom<ProbeCom>(), nullptr);
    EXPECT_EQ(entity->AddCom(nullptr), nullptr);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(entity->GetComsEnumerator().empty());
    EXPECT_EQ(log.Count(), 0);
}

TEST_F(GameEntityTest, DestroyRunsOnceOldestFirstAndGoesOnAfterFailures) {
    auto entity = GameEntity::Create("e1");
    auto a = std::make_shared<ProbeCom>("a");
    auto b = std::make_shared<ProbeCom>("b");
    b->failDestroy = true;
    entity->AddCom(a);
    entity->AddCom(b);
    entity->NewCom<FailingCom>();
    entity->AddCom(a); // the same object twice: initialised and destroyed twice
    // Removes the init events of a and b, so that only the destroy order is compared.
    journal.clear();

    entity->Destroy();
    // A second call does nothing, otherwise each destroy event and each error would appear twice.
    entity->Destroy();
    EXPECT_TRUE(entity->IsDestroyed());
    // b throws, yet the components after it are still destroyed. The last "a" comes from adding
    // the same object twice.
    EXPECT_EQ(journal, (Strings{"a:destroy", "b:destroy", "failing:destroy", "a:destroy"}));
    auto errors = log.records();
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(log.formatted());
    // Messages are compared in full, so a change to the logged wording has to be made here too.
    // "Probe(b)" is the component's own ToString; FailingCom defines none and appears under its
    // qualified type name.
    EXPECT_EQ(errors[0].message, "Desotry Probe(b) in e1 error : destroy failed");
    EXPECT_EQ(errors[0].exceptionMessage, "destroy failed");
    EXPECT_EQ(errors[1].message, "Desotry EntityTests.FailingCom in e1 error : boom");
    EXPECT_EQ(errors[1].type, VeskLogType::Error);
}

TEST_F(GameEntityTest, AComponentDestroyingItsEntityAgainIsHarmless) {
    auto entity = GameEntity::Create("e1");
    auto a = std::make_shared<ProbeCom>("a");
    bool destroyedInside = false;
    // Starts as true so that only the callback can turn it false, which shows that the hook ran
    // and looked.
    bool registeredInside = true;
    a->onDestroy = [&](ProbeCom& self) {
        auto owner = self.Entity();
        if (!owner) return;
        // By the time components hear of the destruction, the entity is already marked destroyed
        // and gone from the registry.
        destroyedInside = owner->IsDestroyed();
        registeredInside = GameEntities::Get("e1") != nullptr;
        // The nested call must return at once; starting over would write "a:destroy" a second
        // time.
        owner->Destroy();
    };
    entity->AddCom(a);
    entity->AddCom(std::make_shared<ProbeCom>("b"));
    journal.clear();

    entity->Destroy();
    EXPECT_EQ(journal, (Strings{"a:destroy", "b:destroy"}));
    EXPECT_TRUE(destroyedInside);
    EXPECT_FALSE(registeredInside);
}

TEST_F(GameEntityTest, AComponentReachesItsDestroyedEntityForAsLongAsItLives) {
    auto entity = GameEntity::Create("e1");
    auto probe = std::make_shared<ProbeCom>("p");
    std::string seenId;
    probe->onDestroy = [&](ProbeCom& self) {
        auto owner = self.Entity();
        seenId = owner ? owner->ID() : "<gone>";
    };
    entity->AddCom(probe);
    std::weak_ptr<GameEntity> watch = entity;
    GameEntity* raw = entity.get();
    // Leaves the registry as the only owner, with the raw pointer as the way to reach the entity.
    entity.reset();

    // Taking the entity out of the registry would free it in the middle of the call, were it not
    // kept alive until its components have run OnDestroy and can hold it themselves.
    raw->Destroy(); // the registry lets go of its last owner
    EXPECT_EQ(seenId, "e1");
    ASSERT_EQ(probe->Entity().get(), raw);
    EXPECT_TRUE(probe->Entity()->IsDestroyed());
    int heard = 0;
    probe->Entity()->AddListener("Ping", Msg::MsgListener([&](Msg::MsgData*) { ++heard; }));
    probe->Entity()->SendMsg("Ping");
    EXPECT_EQ(heard, 1) << "a destroyed entity still works as a dispatcher";

    // The destroyed entity emptied its component list, so this was the last pointer to the probe,
    // and the probe in turn was the last owner of the entity.
    probe.reset();
    EXPECT_TRUE(watch.expired()) << "the entity goes with the last component that held it";
}

TEST_F(GameEntityTest, ALiveEntityAndItsComponentsFormNoCycle) {
    std::weak_ptr<GameEntity> entityWatch;
    std::weak_ptr<ProbeCom> comWatch;
    {
        auto entity = GameEntity::Create("e1");
        comWatch = entity->NewCom<ProbeCom>();
        entityWatch = entity;
        // Drops the registry's ownership, so the local pointer is the last one. If a live
        // component held its entity strongly, the two would keep each other alive past this block.
        GameEntities::Remove(entity); // forgotten without being destroyed
    }
    EXPECT_TRUE(entityWatch.expired());
    EXPECT_TRUE(comWatch.expired());
}

TEST_F(GameEntityTest, DestroyStopsTheRunningDispatchAndDropsListeners) {
    auto entity = GameEntity::Create("e1");
    Strings calls;
    Msg::MsgListener destroyer = [&](Msg::MsgData*) {
        calls.push_back("destroyer");
        entity->Destroy();
    };
    Msg::MsgListener later = [&](Msg::MsgData*) { calls.push_back("later"); };
    entity->AddListener("Hit", destroyer);
    entity->AddListener("Hit", later);
    entity->AddListener("Other", later);

    // The first listener destroys the entity in mid-dispatch, so "later" must not run although it
    // was registered for the same message.
    entity->SendMsg("Hit");
    EXPECT_EQ(calls, Strings{"destroyer"});
    // Destroy drops the listeners of every message, not just those of the one being sent.
    EXPECT_EQ(entity->ListenerCount("Hit"), 0);
    EXPECT_EQ(entity->ListenerCount("Other"), 0);

    // The dispatcher itself still works on a destroyed entity.
    entity->AddListener("Hit", later);
    entity->SendMsg("Hit");
    EXPECT_EQ(calls, (Strings{"destroyer", "later"}));
}

TEST_F(GameEntityTest, TextFormNamesTheClassTheIdAndEachComponent) {
    struct Case {
        std::function<std::shared_ptr<GameEntity>()> make;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {[] { return GameEntity::Create("e1"); }, "Tech.Vesk.Client.Entity.GameEntity(e1)"},
        {[] {
             auto e = GameEntity::Create("e2");
             e->NewCom<ProbeCom>();
             e->NewCom<OtherCom>();
             return e;
         },
         "Tech.Vesk.Client.Entity.GameEntity(e2,ProbeCom,OtherCom)"},
        {[] {
             auto e = GameEntity::Create<BoardEntity>("b1", 8);
             e->NewCom<DerivedCom>();
             // Held as a plain GameEntity from here on, yet the text must name BoardEntity: the
             // class name comes from the object's run-time type. Components appear by short name,
             // without their namespace.
             return std::static_pointer_cast<GameEntity>(e);
         },
         "EntityTests.BoardEntity(b1,DerivedCom)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.make()->ToString(), c.expected);
}

TEST_F(GameEntityTest, SubclassesAreRegisteredWithTheTagsTheirConstructorAdded) {
    auto board = GameEntity::Create<BoardEntity>("b1", 8);
    EXPECT_EQ(board->Size(), 8);
    EXPECT_EQ(GameEntities::Get("b1"), board);
    // The constructor adds the tag before the entity is registered, so Create has to index the
    // tags that already exist at that point.
    auto tagged = GameEntities::FindWithTag("board");
    ASSERT_TRUE(tagged.has_value());
    ASSERT_EQ(tagged->size(), 1u);
    EXPECT_EQ(tagged->front(), board);
}

TEST_F(GameEntityTest, AddingComponentsBeforeCreateHasReturnedThrows) {
    // No shared pointer owns the entity while its constructor runs, so NewCom can't hand it to a
    // component and throws.
    EXPECT_THROW(GameEntity::Create<EagerEntity>(), std::logic_error);
    EXPECT_TRUE(journal.empty());
    // Registration comes after construction, so a constructor that throws leaves no entry behind.
    EXPECT_TRUE(GameEntities::GetEntitiesEnumerator().empty());
}

} // namespace
} // namespace Tech::Vesk::Client::Entity
