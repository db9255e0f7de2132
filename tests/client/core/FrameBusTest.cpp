/*
 * Pins down how the frame scheduler registers, calls, delays and removes its items. Add and Remove
 * queue requests that take effect when a pass begins, and the value returned by OnFrame then
 * decides whether an item waits, runs again or leaves. Probe records the frame numbers of its
 * calls, so most tests step a fixed number of frames and compare the list. Weak registrations get
 * particular attention, because an item can outlive its target while a new object takes the same
 * address. The last tests cover the items' text forms and the execution times measured in
 * development mode.
 */
#include "client/core/FrameBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/VeskEngineFixture.h"
#include "client/core/OnFrameProxy.h"
#include "client/core/VeskEngine.h"

namespace Tech::Vesk::Client {
namespace {

// Records the frames it is called in and returns a scripted interval.
class Probe : public IOnFrame {
public:
    // The interval is what OnFrame returns: 0 asks for a call in the next pass, a positive value
    // for a wait in seconds of game time, and a negative value for removal.
    explicit Probe(float interval = 0.0f) : interval_(interval) {}
    float OnFrame() override {
        frames.push_back(VeskEngine::FrameCount());
        // The frame is recorded before the throw, so a failed call still shows up in frames.
        if (fail) throw std::runtime_error("probe failed");
        return interval_;
    }
    std::string ToString() const override { return "Probe"; }

    std::vector<uint32_t> frames;
    bool fail = false;

private:
    float interval_;
};

class FrameBusTest : public Testing::VeskEngineFixture {};

TEST_F(FrameBusTest, ANewItemIsCalledInTheNextPass) {
    auto probe = std::make_shared<Probe>();
    // The second argument selects a weak registration. With false the bus keeps the item alive
    // itself; with true the item goes when its last outside owner does.
    FrameBus::Add(probe, false);
    EXPECT_TRUE(probe->frames.empty());
    StepFrames(3);
    EXPECT_EQ(probe->frames, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(FrameBusTest, IntervalsCountGameTimeAndDropTheRemainder) {
    // 0.5 s with a steady 0.1 s frame: every fifth frame after the first call.
    auto probe = std::make_shared<Probe>(0.5f);
    FrameBus::Add(probe, false);
    StepFrames(11, 0.1f);
    EXPECT_EQ(probe->frames, (std::vector<uint32_t>{1, 6, 11}));

    // 0.25 s with 0.1 s frames: due after three frames (0.3 s); the extra
    // 0.05 s is dropped, so the spacing stays three frames.
    auto uneven = std::make_shared<Probe>(0.25f);
    FrameBus::Add(uneven, false);
    StepFrames(7, 0.1f);
    // Frame numbers continue from the first half of the test, so the new item's first call falls
    // in frame 11 + 1 = 12.
    EXPECT_EQ(uneven->frames, (std::vector<uint32_t>{12, 15, 18}));
}

TEST_F(FrameBusTest, ANegativeResultRemovesTheItem) {
    auto probe = std::make_shared<Probe>(-1.0f);
    FrameBus::Add(probe, false);
    // The probe is called in frame 1 and returns -1. That queues a removal, which the second
    // StepFrames carries out before any further call.
    StepFrames(1);
    EXPECT_TRUE(FrameBus::Exist(probe)) << "removal applies at the start of the next pass";
    StepFrames(3);
    EXPECT_EQ(probe->frames, (std::vector<uint32_t>{1}));
    EXPECT_FALSE(FrameBus::Exist(probe));
}

TEST_F(FrameBusTest, TheLastRequestOfAFrameWins) {
    auto kept = std::make_shared<Probe>();
    auto dropped = std::make_shared<Probe>();
    FrameBus::Add(kept, false);
    FrameBus::Add(dropped, false);
    StepFrames(1);
    // Requests for the same item replace one another until the next pass. For kept, the Add
    // cancels the Remove and the calls go on; for dropped, the Remove comes last, so it is gone
    // before frame 2 calls anything.
    FrameBus::Remove(kept);
    FrameBus::Add(kept, false);
    FrameBus::Add(dropped, false);
    FrameBus::Remove(dropped);
    EXPECT_TRUE(FrameBus::Exist(kept));
    EXPECT_TRUE(FrameBus::Exist(dropped)) << "a pending removal still reports true";
    StepFrames(2);
    EXPECT_EQ(kept->frames, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(dropped->frames, (std::vector<uint32_t>{1}));
    EXPECT_FALSE(FrameBus::Exist(dropped));
}

TEST_F(FrameBusTest, ExistSeesPendingRegistrations) {
    auto probe = std::make_shared<Probe>();
    EXPECT_FALSE(FrameBus::Exist(probe));
    FrameBus::Add(probe, true);
    EXPECT_TRUE(FrameBus::Exist(probe));
    EXPECT_FALSE(FrameBus::Exist(static_cast<const IOnFrame*>(nullptr)));
    // Null is ignored by both Add and Remove. There is nothing to assert: the test passes if these
    // calls return normally.
    FrameBus::Add(nullptr, false);
    FrameBus::Remove(static_cast<const IOnFrame*>(nullptr));
}

TEST_F(FrameBusTest, ResetMakesARegisteredItemWait) {
    auto probe = std::make_shared<Probe>();
    FrameBus::Reset(probe.get(), 1.0f);  // not yet registered: nothing
    FrameBus::Add(probe, false);
    StepFrames(1, 0.25f);
    // The wait counts from here: 1.0 s at 0.25 s a frame is four frames, so the call after frame 1
    // comes in frame 5. Without the reset, an interval of 0 would have given a call in frame 2.
    FrameBus::Reset(probe.get(), 1.0f);
    StepFrames(4, 0.25f);
    EXPECT_EQ(probe->frames, (std::vector<uint32_t>{1, 5}));
}

TEST_F(FrameBusTest, ReRegisteringRestartsTheTiming) {
    auto probe = std::make_shared<Probe>(0.5f);
    FrameBus::Add(probe, false);
    StepFrames(2, 0.25f);  // called in frame 1, would wait until frame 3
    FrameBus::Add(probe, false);
    StepFrames(1, 0.25f);
    EXPECT_EQ(probe->frames, (std::vector<uint32_t>{1, 3}));
}

TEST_F(FrameBusTest, AFailingItemIsLoggedOnceAndRemoved) {
    auto probe = std::make_shared<Probe>();
    probe->fail = true;
    auto other = std::make_shared<Probe>();
    FrameBus::Add(probe, false);
    // Registered after the failing item, so its three calls show that an exception does not end
    // the pass for the items behind it.
    FrameBus::Add(other, false);
    StepFrames(3);
    EXPECT_EQ(probe->frames.size(), 1u);
    EXPECT_EQ(other->frames.size(), 3u);
    // The failure also removes the item, which is why three frames leave one log entry and one
    // recorded call.
    EXPECT_EQ(engineLog().Count("[ERROR] Execute OnFrame() Error : Probe"), 1);
    EXPECT_TRUE(engineLog().Contains("[runtime_error] probe failed"));
}

TEST_F(FrameBusTest, WeakItemsLeaveOnceTheirTargetIsGone) {
    auto probe = std::make_shared<Probe>();
    std::weak_ptr<Probe> watch = probe;
    FrameBus::Add(probe, true);
    StepFrames(1);
    // The type name is written with dots as separators, and the unnamed namespace appears as part
    // of it.
    EXPECT_EQ(FrameBus::CountByType()["Tech.Vesk.Client.(anonymous namespace).Probe"], 1);
    probe.reset();
    EXPECT_TRUE(watch.expired()) << "a weak registration never keeps its target";
    // No pass has run since the target died, so the expired item may still be registered.
    // CountByType leaves it out all the same.
    EXPECT_EQ(FrameBus::CountByType().count("Tech.Vesk.Client.(anonymous namespace).Probe"), 0u);
    StepFrames(2);
    // A vanished target is a normal way to leave: the item is dropped without being reported as a
    // failed call.
    EXPECT_EQ(engineLog().Count("Execute OnFrame() Error"), 0);
}

// Makes objects, one after another, at one address: a new object where a
// dead one lived.
class OneAddress {
public:
    // The deleter runs the destructor but frees nothing, since the storage belongs to this object.
    // The previous Probe must be destroyed before the next Make, or two objects would share the
    // bytes, and the OneAddress must outlive each pointer it gave out.
    std::shared_ptr<Probe> Make() {
        return std::shared_ptr<Probe>(new (bytes_) Probe(), [](Probe* p) { p->~Probe(); });
    }

private:
    alignas(Probe) unsigned char bytes_[sizeof(Probe)];
};

TEST_F(FrameBusTest, ADeadWeakItemAnswersForNoNewObjectAtItsAddress) {
    // Declared before the pointers so that it is destroyed after them; their deleters still touch
    // its bytes.
    OneAddress place;
    auto dead = place.Make();
    FrameBus::Add(dead, true);
    StepFrames(1);
    // The object is gone, but no pass has run yet, so its weak item is still in the bus under the
    // address that reborn is about to take.
    dead.reset();

    auto reborn = place.Make();
    EXPECT_FALSE(FrameBus::Exist(reborn)) << "registered or pending, nothing belongs to the new object";
    EXPECT_EQ(FrameBus::Item(reborn.get()), nullptr);
    // Nothing is registered for the new object, so this must have no effect. If the 5 s wait stuck
    // to the address, the calls in frames 2 and 3 below would not happen.
    FrameBus::Reset(reborn.get(), 5.0f);

    FrameBus::Add(reborn, true);
    EXPECT_TRUE(FrameBus::Exist(reborn));
    StepFrames(2);
    EXPECT_EQ(reborn->frames, (std::vector<uint32_t>{2, 3})) << "its own registration starts afresh";
    reborn.reset();

    auto third = place.Make();
    // The same check for a request that is still queued: third dies before any pass turns its
    // registration into an item.
    FrameBus::Add(third, true);
    EXPECT_TRUE(FrameBus::Exist(third));
    third.reset();
    auto fourth = place.Make();
    EXPECT_FALSE(FrameBus::Exist(fourth)) << "a pending weak registration of a dead object neither";
}

TEST_F(FrameBusTest, TheRemovalOfADeadWeakItemSparesANewObjectAtItsAddress) {
    OneAddress place;
    std::shared_ptr<Probe> reborn;
    // Visited before the dead item: makes the new object and registers it.
    auto maker = std::make_shared<OnFrameProxy>(Delegate<float()>([&] {
                                                    // Frame 2 is the first pass in which the dead item
                                                    // is visited. Acting in that same pass, but earlier,
                                                    // puts the new object's Add in the queue before the
                                                    // dead item asks for its own removal.
                                                    if (VeskEngine::FrameCount() != 2) return 0.0f;
                                                    reborn = place.Make();
                                                    FrameBus::Add(reborn, true);
                                                    return -1.0f;
                                                }),
                                                "maker");
    FrameBus::Add(maker, false);
    auto dead = place.Make();
    FrameBus::Add(dead, true);
    StepFrames(1);
    dead.reset();
    StepFrames(3);
    ASSERT_NE(reborn, nullptr);
    // The Add was queued during frame 2, so the first call comes in frame 3. A removal matched by
    // address alone would have cancelled that Add and left this list empty.
    EXPECT_EQ(reborn->frames, (std::vector<uint32_t>{3, 4}));
    EXPECT_TRUE(FrameBus::Exist(reborn));
    reborn.reset();
}

TEST_F(FrameBusTest, AnItemRegisteredDuringAPassIsFirstCalledNextFrame) {
    auto late = std::make_shared<Probe>();
    auto adder = std::make_shared<OnFrameProxy>(Delegate<float()>([&] {
                                                    FrameBus::Add(late, false);
                                                    // Removes the adder after its first call, so late is
                                                    // registered once and its timing is not restarted in
                                                    // frame 2.
                                                    return -1.0f;
                                                }),
                                                "adder");
    FrameBus::Add(adder, false);
    StepFrames(2);
    EXPECT_EQ(late->frames, (std::vector<uint32_t>{2}));
}

TEST_F(FrameBusTest, ARemovalDuringAPassLetsUnvisitedItemsRunOnce) {
    std::vector<std::shared_ptr<Probe>> probes;
    for (int i = 0; i < 3; ++i) probes.push_back(std::make_shared<Probe>());
    auto remover = std::make_shared<OnFrameProxy>(Delegate<float()>([&] {
                                                      // The removals take effect when the next pass
                                                      // starts, so the probes keep their call in frame 1.
                                                      // The remover stays registered and repeats its
                                                      // requests in later frames, when the probes are
                                                      // already gone.
                                                      for (auto& p : probes) FrameBus::Remove(p);
                                                      return 0.0f;
                                                  }),
                                                  "remover");
    for (auto& p : probes) FrameBus::Add(p, false);
    FrameBus::Add(remover, false);
    StepFrames(3);
    for (auto& p : probes) EXPECT_EQ(p->frames, (std::vector<uint32_t>{1})) << "called in the pass of the removal only";
}

TEST_F(FrameBusTest, CountByTypeCountsLiveItemsPerType) {
    auto a = std::make_shared<Probe>();
    auto b = std::make_shared<Probe>();
    auto proxy = std::make_shared<OnFrameProxy>();
    FrameBus::Add(a, false);
    FrameBus::Add(b, true);
    FrameBus::Add(proxy, false);
    // One pass is enough for the proxy without function to return -1, but its removal waits for
    // the next pass. It is therefore still counted, together with the pump, which gives the 2
    // below.
    StepFrames(1);
    auto counts = FrameBus::CountByType();
    EXPECT_EQ(counts["Tech.Vesk.Client.(anonymous namespace).Probe"], 2);
    // The proxy without function removed itself; the pump of MainThreadCallback stays.
    EXPECT_EQ(counts["Tech.Vesk.Client.OnFrameProxy"], 2);
}

TEST(OnFrameItemText, DetailAndTextForms) {
    auto proxy = std::make_shared<OnFrameProxy>(Delegate<float()>([] { return 0.0f; }), "tick");
    FixedOnFrameItem fixed(proxy);
    // Set by hand because no bus runs here. Detail prints the numbers with four decimals, so the
    // whole number 1234 appears as 1234.0000.
    fixed.callTime = 0.5f;
    fixed.executeTicks = 1234;
    EXPECT_EQ(fixed.ToString(), "OnFrameProxy(tick)");
    EXPECT_EQ(fixed.TypeName(), "Tech.Vesk.Client.OnFrameProxy");
    EXPECT_EQ(fixed.Detail(),
              "OnFrame(Tech.Vesk.Client.OnFrameProxy,callTime=0.5000,passTime=0.0000,execTime=1234.0000)\n"
              "OnFrameProxy(tick)");
    WeakOnFrameItem weak(proxy);
    EXPECT_EQ(weak.ToString(), "OnFrameProxy(tick)");
    proxy.reset();
    // The fixed item owns the proxy too, so both references must go before the weak item's target
    // expires.
    fixed.obj.reset();
    EXPECT_EQ(weak.TypeName(), "");
    // The weak item has lost its target and answers -1, the same value by which a live item asks
    // to be removed.
    EXPECT_EQ(weak.Execute(), -1.0f);
    // With the target gone, the type name is empty and the second line, the target's own text, is
    // left out.
    EXPECT_EQ(weak.Detail(), "OnFrame(,callTime=0.0000,passTime=0.0000,execTime=0.0000)");
    EXPECT_EQ(OnFrameItem().Execute(), -1.0f);
    EXPECT_EQ(OnFrameProxy().ToString(), "OnFrameProxy()");
    EXPECT_EQ(OnFrameProxy().OnFrame(), -1.0f);
}

class FrameBusDevelopTest : public Testing::VeskEngineFixture {
protected:
    // Starts the engine in development mode for this fixture, in which the bus measures how long
    // items take.
    bool develop() const override { return true; }
};

std::shared_ptr<OnFrameProxy> makeSpinner() {
    // Spins until the UTC clock has moved by several 100 ns ticks.
    return std::make_shared<OnFrameProxy>(Delegate<float()>([] {
                                              auto start = std::chrono::system_clock::now();
                                              // Five microseconds are 50 ticks of 100 ns, the
                                              // lower bound that the tests check for one call.
                                              while (std::chrono::system_clock::now() - start <
                                                     std::chrono::microseconds(5)) {
                                              }
                                              return 0.0f;
                                          }),
                                          "spinner");
}

TEST_F(FrameBusDevelopTest, DevelopmentModeAccumulatesExecutionTime) {
    auto spinner = makeSpinner();
    FrameBus::Add(spinner, false);
    StepFrames(1);
    ASSERT_NE(FrameBus::Item(spinner.get()), nullptr);
    int64_t once = FrameBus::Item(spinner.get())->executeTicks;
    EXPECT_GE(once, 50);
    StepFrames(1);
    // The time is a running total: a second call adds at least another 50 ticks and does not
    // replace the first measurement.
    EXPECT_GE(FrameBus::Item(spinner.get())->executeTicks, once + 50);
}

TEST_F(FrameBusTest, ReleaseModeMeasuresNothing) {
    auto spinner = makeSpinner();
    FrameBus::Add(spinner, false);
    StepFrames(2);
    ASSERT_NE(FrameBus::Item(spinner.get()), nullptr);
    // The spinner ran in both frames, so a zero here means that the time was not measured, not
    // that there was none.
    EXPECT_EQ(FrameBus::Item(spinner.get())->executeTicks, 0);
    EXPECT_EQ(FrameBus::Item(nullptr), nullptr);
}

} // namespace
} // namespace Tech::Vesk::Client
