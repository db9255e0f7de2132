/*
 * Checks objects that enter a global bus when constructed and leave it when destroyed explicitly
 * or when their lifetime ends. Destroy marks the object, removes it from the bus and runs
 * onDestroy one time, logging a failure instead of letting it out. The bus is shared by the whole
 * process and several tests compare its full contents, so each test must leave it empty for the
 * next. The last test changes the bus from inside a walk, the hardest case for the enumerator.
 */
#include "lite/core/ADestroyableObject.h"
#include "lite/core/DestroyableObjectBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "common/LogCapture.h"

namespace Tech::Vesk::Sys::Samples {

// Counts its teardowns; optionally fails in it or destroys another object.
class Probe : public ADestroyableObject {
public:
    int destroyed = 0;
    bool fail = false;
    // Not owned; must still be alive when this object's teardown runs.
    ADestroyableObject* alsoDestroy = nullptr;

protected:
    void onDestroy() override {
        // Counted before anything can throw, so a failing teardown still shows up as a run.
        ++destroyed;
        if (alsoDestroy) alsoDestroy->Destroy();
        if (fail) throw std::runtime_error("teardown failed");
    }
};

} // namespace Tech::Vesk::Sys::Samples

namespace Tech::Vesk::Sys {
namespace {

using Logger::VeskLogType;
using Samples::Probe;
using Testing::LogCapture;

// Collects the bus contents in walk order, which is registration order. The pointers do not own,
// so use them before the objects die.
std::vector<ADestroyableObject*> liveObjects() {
    std::vector<ADestroyableObject*> out;
    auto walk = DestroyableObjectBus::GetEnumerator();
    while (walk.MoveNext()) out.push_back(walk.Current());
    return out;
}

TEST(DestroyableObject, ConstructionRegistersAndDestroyRunsTeardownOnce) {
    auto a = std::make_shared<Probe>();
    auto b = std::make_shared<Probe>();
    EXPECT_EQ(liveObjects(), (std::vector<ADestroyableObject*>{a.get(), b.get()}));
    EXPECT_FALSE(a->IsDestroyed());

    a->Destroy();
    // The repeat must be ignored: destroyed stays at 1.
    a->Destroy();
    EXPECT_EQ(a->destroyed, 1);
    EXPECT_TRUE(a->IsDestroyed());
    EXPECT_FALSE(DestroyableObjectBus::Has(a.get()));
    EXPECT_EQ(liveObjects(), std::vector<ADestroyableObject*>{b.get()});
}

TEST(DestroyableObject, FailingTeardownIsLoggedWithTheFullTypeName) {
    LogCapture capture;
    Probe p;
    p.fail = true;
    EXPECT_NO_THROW(p.Destroy());
    EXPECT_TRUE(p.IsDestroyed());
    EXPECT_FALSE(DestroyableObjectBus::Has(&p));
    auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, VeskLogType::Error);
    EXPECT_EQ(records[0].message, "Destroy error, type=Tech.Vesk.Sys.Samples.Probe, error=teardown failed");
    EXPECT_EQ(records[0].exceptionMessage, "teardown failed");
    p.Destroy();
    // The second Destroy ran no teardown, since fail is still set and would have logged a second
    // record.
    EXPECT_EQ(capture.Count(), 1);
}

TEST(DestroyableObject, ObjectThatDiesUndestroyedLeavesTheBus) {
    auto p = std::make_unique<Probe>();
    // Kept only as a key for the lookup; after the reset it must not be dereferenced.
    const ADestroyableObject* address = p.get();
    EXPECT_TRUE(DestroyableObjectBus::Has(address));
    p.reset();
    EXPECT_FALSE(DestroyableObjectBus::Has(address));
    EXPECT_EQ(DestroyableObjectBus::Count(), 0u);
}

TEST(DestroyableObjectBus, AddAndRemoveIgnoreNoneDestroyedAndRepeats) {
    Probe p;
    DestroyableObjectBus::Add(nullptr);
    DestroyableObjectBus::Remove(nullptr);
    DestroyableObjectBus::Add(&p);
    // The constructor had already registered p, so the explicit Add is a repeat and the count
    // stays 1.
    EXPECT_EQ(DestroyableObjectBus::Count(), 1u);

    p.Destroy();
    // A destroyed object cannot be registered again, even though it is still alive.
    DestroyableObjectBus::Add(&p);
    EXPECT_FALSE(DestroyableObjectBus::Has(&p));
    DestroyableObjectBus::Remove(&p);
    EXPECT_EQ(DestroyableObjectBus::Count(), 0u);
}

TEST(DestroyableObjectBus, WalkSurvivesObjectsDestroyedAndDyingUnderIt) {
    auto a = std::make_shared<Probe>();
    auto b = std::make_shared<Probe>();
    auto c = std::make_shared<Probe>();
    a->alsoDestroy = b.get();

    std::vector<ADestroyableObject*> visited;
    auto walk = DestroyableObjectBus::GetEnumerator();
    // Four objects, one visit: a is visited and takes b down with it, c dies in the first pass,
    // and late was registered too late to be seen. The walk must skip the gaps without touching
    // the freed c.
    while (walk.MoveNext()) {
        visited.push_back(walk.Current());
        walk.Current()->Destroy();       // a also destroys b, which the walk then skips
        // Current still returns a after its own Destroy; the walk does not move until the next
        // MoveNext.
        if (walk.Current() == a.get()) {
            c.reset();                   // c dies without Destroy
            auto late = std::make_shared<Probe>(); // registered after the walk began: not visited
            late->Destroy();
        }
    }
    EXPECT_EQ(visited, std::vector<ADestroyableObject*>{a.get()});
    // After the walk has ended, Current gives null and not the last object visited.
    EXPECT_EQ(walk.Current(), nullptr);
    EXPECT_EQ(DestroyableObjectBus::Count(), 0u);
    EXPECT_EQ(b->destroyed, 1);
}

} // namespace
} // namespace Tech::Vesk::Sys
