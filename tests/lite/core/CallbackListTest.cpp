/*
 * Exercises a list of callbacks that may be changed by the very callbacks it is calling. A firing
 * covers the entries present when it began: additions wait for the next firing, but removals count
 * at once, also for firings further out. Equality of callbacks is what lets an entry be removed
 * with a newly made binding. The recorders append to a shared log, so each expected list shows
 * both which callbacks ran and in what order.
 */
#include "lite/core/CallbackList.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tech::Vesk {
namespace {

using List = CallbackList<void(int)>;
using D = List::Callback;

// Holds a plain pointer to the log, which must outlive it; On(1) of recorder "a" appends "a:1".
struct Recorder {
    std::vector<std::string>* log;
    std::string name;
    void On(int v) { log->push_back(name + ":" + std::to_string(v)); }
};

// Adding the same binding twice is allowed and makes it run twice.
TEST(CallbackList, FiresInSubscriptionOrder) {
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
    List list;
    list.Add(D::Bind<&Recorder::On>(&a));
    list.Add(D::Bind<&Recorder::On>(&b));
    list.Add(D::Bind<&Recorder::On>(&a));
    list.Fire(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "a:1"}));
}

TEST(CallbackList, EmptyListFiresNothing) {
    List list;
    EXPECT_TRUE(list.Empty());
    EXPECT_NO_THROW(list.Fire(1));
    // An empty callback is dropped on adding, so a firing does not meet one.
    list.Add(D());
    EXPECT_TRUE(list.Empty());
}

TEST(CallbackList, RemoveDeletesTheMostRecentlyAddedEqualEntry) {
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
    List list;
    list += D::Bind<&Recorder::On>(&a);
    list += D::Bind<&Recorder::On>(&b);
    list += D::Bind<&Recorder::On>(&a);
    // The list is a, b, a. Removing the first match would leave b, a, so the logged order shows
    // that the search runs from the end.
    EXPECT_TRUE(list.Remove(D::Bind<&Recorder::On>(&a)));
    list.Fire(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:2", "b:2"}));
    EXPECT_FALSE(list.Remove(D([](int) {})));
    EXPECT_EQ(list.Count(), 2u);
}

// A subscriber that changes the list during a firing: the firing goes on over
// the list as it stood when it began.
struct SelfRemover {
    List* list;
    std::vector<std::string>* log;
    void On(int v) {
        log->push_back("self:" + std::to_string(v));
        // A new binding of the same method and object equals the stored one, so no handle has to
        // be kept for removal.
        list->Remove(D::Bind<&SelfRemover::On>(this));
    }
};

TEST(CallbackList, ChangesDuringAFiringTakeEffectFromTheNextFiring) {
    std::vector<std::string> log;
    List list;
    SelfRemover self{&list, &log};
    Recorder after{&log, "after"};
    Recorder added{&log, "added"};
    list.Add(D::Bind<&SelfRemover::On>(&self));
    list.Add(D([&](int) {
        log.push_back("adder");
        list.Add(D::Bind<&Recorder::On>(&added));
    }));
    list.Add(D::Bind<&Recorder::On>(&after));
    // The first callback removes itself, which shifts the rest, yet neither the adder nor "after"
    // may be skipped. The adder appends one entry per firing, so the second firing logs "added"
    // once: the second copy has to wait.
    list.Fire(1);
    EXPECT_EQ(log, (std::vector<std::string>{"self:1", "adder", "after:1"}));
    log.clear();
    list.Fire(2);
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "after:2", "added:2"}));
}

TEST(CallbackList, NestedFiringSeesTheListOfItsOwnStart) {
    List list;
    std::vector<int> seen;
    bool nested = false;
    list.Add(D([&](int v) {
        seen.push_back(v);
        // Without this guard each nested firing would start another one.
        if (!nested) {
            nested = true;
            list.Add(D([&](int w) { seen.push_back(100 + w); }));
            list.Fire(2);
        }
    }));
    list.Fire(1);
    // The inner firing sees both entries and yields 2 and 100 + 2. The outer one began with a
    // single entry, so there is no 101.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 102}));
}

TEST(CallbackList, AnEntryRemovedDuringAFiringIsNotCalledByIt) {
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
    List list;
    list.Add(D::Bind<&Recorder::On>(&a));
    // Removes the most recent a, which this firing has not reached yet.
    list.Add(D([&](int) {
        log.push_back("remover");
        list.Remove(D::Bind<&Recorder::On>(&a));
    }));
    list.Add(D::Bind<&Recorder::On>(&b));
    list.Add(D::Bind<&Recorder::On>(&a));
    list.Fire(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "remover", "b:1"}));
    log.clear();
    // The remover now takes out the remaining a, but that one has already run in this firing.
    list.Fire(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:2", "remover", "b:2"}));
}

// A listener deletes the object of a later, non-owning member binding after
// removing it: the firing must not reach the deleted object.
struct Owner {
    List* list;
    std::unique_ptr<Recorder> doomed;
    void On(int) {
        // The removal must come before the reset: afterwards get() returns null, and the binding
        // would no longer match the stored entry.
        list->Remove(D::Bind<&Recorder::On>(doomed.get()));
        doomed.reset();
    }
};

TEST(CallbackList, AListenerMayDeleteTheTargetOfALaterEntryItRemoved) {
    std::vector<std::string> log;
    List list;
    Owner owner{&list, std::make_unique<Recorder>(Recorder{&log, "doomed"})};
    Recorder after{&log, "after"};
    list.Add(D::Bind<&Owner::On>(&owner));
    list.Add(D::Bind<&Recorder::On>(owner.doomed.get()));
    list.Add(D::Bind<&Recorder::On>(&after));
    list.Fire(1);
    EXPECT_EQ(log, std::vector<std::string>{"after:1"});
    EXPECT_EQ(list.Count(), 2u);
}

// The outer call logs a:1 and fires again; the inner firing logs a:2 and remover:2, which removes
// b. Back in the outer firing remover:1 runs, finds nothing to remove, and b is not called.
TEST(CallbackList, ARemovalInANestedFiringAlsoHoldsForTheOuterOne) {
    std::vector<std::string> log;
    Recorder b{&log, "b"};
    List list;
    int depth = 0;
    list.Add(D([&](int v) {
        log.push_back("a:" + std::to_string(v));
        if (depth++ == 0) list.Fire(2);
    }));
    list.Add(D([&](int v) {
        log.push_back("remover:" + std::to_string(v));
        list.Remove(D::Bind<&Recorder::On>(&b));
    }));
    list.Add(D::Bind<&Recorder::On>(&b));
    list.Fire(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2", "remover:2", "remover:1"}));
}

TEST(CallbackList, ClearDuringAFiringEndsItAndLaterAdditionsWaitForTheNext) {
    std::vector<std::string> log;
    Recorder b{&log, "b"}, c{&log, "c"};
    List list;
    list.Add(D([&](int) {
        log.push_back("clearer");
        list.Clear();
        // After Clear this entry takes the first place in the list, but it is newer than the
        // running firing and must not be mistaken for one of its entries.
        list.Add(D::Bind<&Recorder::On>(&c));
    }));
    list.Add(D::Bind<&Recorder::On>(&b));
    list.Fire(1);
    EXPECT_EQ(log, std::vector<std::string>{"clearer"});
    EXPECT_EQ(list.Count(), 1u);
    log.clear();
    list.Fire(2);
    EXPECT_EQ(log, std::vector<std::string>{"c:2"});
}

TEST(CallbackList, AListenerMayGrowTheListWhileItRuns) {
    List list;
    int calls = 0;
    std::string note = "still readable";
    std::string seen;
    list.Add(D([&, copy = note](int) {
        // So many additions force the storage to grow while this callable is running. Its captured
        // copy must survive that, and none of the new entries may run yet.
        for (int i = 0; i < 1000; ++i) list.Add(D([&](int) { ++calls; }));
        seen = copy;  // the callable's own state, read after the list moved its storage
    }));
    list.Fire(1);
    EXPECT_EQ(seen, note);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(list.Count(), 1001u);
}

TEST(CallbackList, WeakEntriesOfDeadTargetsAreSkippedAndRemovedByTheFiring) {
    std::vector<std::string> log;
    auto gone = std::make_shared<Recorder>(Recorder{&log, "gone"});
    Recorder stays{&log, "stays"};
    List list;
    list.Add(D::BindWeak<&Recorder::On>(gone));
    list.Add(D::Bind<&Recorder::On>(&stays));
    // Drops the last owner, as a weak binding does not keep its target alive. The entry still
    // counts until a firing finds the target dead.
    gone.reset();
    EXPECT_EQ(list.Count(), 2u);
    list.Fire(3);
    EXPECT_EQ(log, (std::vector<std::string>{"stays:3"}));
    EXPECT_EQ(list.Count(), 1u);
}

TEST(CallbackList, FailureOfACalleePropagatesAndLeavesTheListUsable) {
    std::vector<std::string> log;
    Recorder b{&log, "b"};
    List list;
    int later = 0;
    list.Add(D([&](int) {
        // The removal is done before the throw and must persist: three entries become two, and the
        // one behind the failing callback is not called.
        list.Remove(D::Bind<&Recorder::On>(&b));
        throw std::runtime_error("boom");
    }));
    list.Add(D::Bind<&Recorder::On>(&b));
    list.Add(D([&](int) { ++later; }));
    EXPECT_THROW(list.Fire(1), std::runtime_error);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_FALSE(list.Contains(D::Bind<&Recorder::On>(&b)));
}

} // namespace
} // namespace Tech::Vesk
