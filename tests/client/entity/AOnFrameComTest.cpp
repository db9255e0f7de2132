/*
 * Checks when a per-frame component runs and how long it and its entity live. SetActive puts a
 * component on the frame scheduler or takes it off, and StepFrames drives the passes that call
 * OnFrame. The scheduler owns active components strongly, so destroying the entity or dropping the
 * test's pointers doesn't stop them. The tests count OnFrame calls and watch weak pointers to show
 * this.
 */
#include "client/entity/AOnFrameCom.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "common/VeskEngineFixture.h"
#include "client/entity/GameEntity.h"

namespace Tech::Vesk::Client::Entity {
namespace {

// Counts its frames; can deactivate itself when its entity goes.
class TickCom : public AOnFrameCom {
public:
    float OnFrame() override {
        ++frames;
        // The tests count on one call per stepped frame with this return value.
        return 0.0f;
    }
    void OnDestroy() override {
        if (deactivateOnDestroy) SetActive(false);
    }
    int frames = 0;
    bool deactivateOnDestroy = false;
};

class AOnFrameComTest : public Testing::VeskEngineFixture {};

TEST_F(AOnFrameComTest, ActiveRegistersWithTheFrameScheduler) {
    auto entity = GameEntity::Create("e1");
    auto tick = entity->NewCom<TickCom>();
    EXPECT_FALSE(tick->Active());
    StepFrames(2);
    EXPECT_EQ(tick->frames, 0);

    tick->SetActive(true);
    EXPECT_TRUE(tick->Active());
    StepFrames(3);
    EXPECT_EQ(tick->frames, 3);

    tick->SetActive(false);
    EXPECT_TRUE(tick->Active()) << "a removal applies at the start of the next pass";
    StepFrames(2);
    EXPECT_FALSE(tick->Active());
    // Still 3 after two more passes: the removal takes effect before the components run, so the
    // pass that applies it no longer calls this one.
    EXPECT_EQ(tick->frames, 3);
}

TEST_F(AOnFrameComTest, DestroyingTheEntityLeavesTheComponentActiveUnlessItStopsItself) {
    auto entity = GameEntity::Create("e1");
    auto kept = entity->NewCom<TickCom>();
    auto stopping = entity->NewCom<TickCom>();
    stopping->deactivateOnDestroy = true;
    kept->SetActive(true);
    stopping->SetActive(true);
    StepFrames(1);

    // Calls OnDestroy on both components, but only "stopping" asks there to be taken off the
    // scheduler.
    entity->Destroy();
    std::weak_ptr<TickCom> watch = kept;
    kept.reset();
    StepFrames(2);
    auto alive = watch.lock();
    ASSERT_NE(alive, nullptr) << "the scheduler holds an active component strongly";
    EXPECT_TRUE(alive->Active());
    // One frame before the destroy and two after it make 3, while "stopping" stays at its first
    // frame.
    EXPECT_EQ(alive->frames, 3);
    EXPECT_FALSE(stopping->Active());
    EXPECT_EQ(stopping->frames, 1);
}

// Sends "Tick" through its entity every frame.
class SenderCom : public AOnFrameCom {
public:
    float OnFrame() override {
        if (auto entity = Entity()) entity->SendMsg("Tick");
        else ++lostEntity;
        return 0.0f;
    }
    void OnDestroy() override {}
    int lostEntity = 0;
};

TEST_F(AOnFrameComTest, AnActiveComponentKeepsSendingThroughItsDestroyedEntity) {
    auto entity = GameEntity::Create("e1");
    auto sender = entity->NewCom<SenderCom>();
    int ticks = 0;
    // Comes before AddListener because Destroy drops the listeners an entity has; one added
    // earlier would hear nothing.
    entity->Destroy();
    entity->AddListener("Tick", Msg::MsgListener([&](Msg::MsgData*) { ++ticks; }));
    std::weak_ptr<GameEntity> watch = entity;
    sender->SetActive(true);
    std::weak_ptr<SenderCom> senderWatch = sender;
    // With both local pointers gone, only the scheduler's hold on the component keeps the pair
    // alive.
    sender.reset();
    entity.reset();

    StepFrames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(senderWatch.lock()->lostEntity, 0);
    ASSERT_FALSE(watch.expired()) << "the scheduler holds the component, the component its entity";
    EXPECT_TRUE(watch.lock()->IsDestroyed());
}

TEST_F(AOnFrameComTest, ActivatingAComponentThatNoSharedPointerHoldsThrows) {
    TickCom onStack;
    // The scheduler needs shared ownership of what it runs, which a stack object can't give. The
    // failed call must also leave the component inactive.
    EXPECT_THROW(onStack.SetActive(true), std::logic_error);
    EXPECT_FALSE(onStack.Active());
    onStack.SetActive(false); // nothing to remove, no failure
    EXPECT_FALSE(onStack.Active());
}

} // namespace
} // namespace Tech::Vesk::Client::Entity
