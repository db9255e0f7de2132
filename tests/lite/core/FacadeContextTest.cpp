/*
 * Checks process-wide state objects that are made at first use, one per state type, and replaced
 * by a reset. Each state type carries a Facade constant with its name, layer and thread rule,
 * which decides the reset order and whether the caller's thread is checked. The sample states
 * write down what happens to them, so the tests can read the order of stopping, replacing and
 * destroying. States outlive a single test, so tests clear the journals or compare with a count
 * taken at the start.
 */
#include "lite/core/FacadeContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lite/core/MainThread.h"

namespace Tech::Vesk {
namespace {

std::vector<std::string> journal;  // what the test states did, oldest first

// A state that records its end and reports which state its facade holds meanwhile.
template <FacadeLayer Layer, int N>
struct JournalState {
    static constexpr FacadeInfo Facade{"JournalFacade", Layer, FacadeThreads::Any};
    ~JournalState() {
        // Asks the context for its current state while this one is being destroyed. A different
        // address means the successor was already in place.
        const bool replaced = &FacadeContext<JournalState>::Get() != this;
        journal.push_back(std::to_string(N) + (replaced ? ":gone after its successor came" : ":gone alone"));
    }
    // Set to 7 in one test and expected to be 0 after the reset, which shows a fresh state.
    int value = 0;
};

using LiteA = JournalState<FacadeLayer::Lite, 1>;
using ClientB = JournalState<FacadeLayer::Client, 2>;
using MainC = JournalState<FacadeLayer::Main, 3>;
using LiteD = JournalState<FacadeLayer::Lite, 4>;

// Atomic because the constructor may run on whichever thread comes first.
std::atomic<int> countedMade{0};
struct Counted {
    static constexpr FacadeInfo Facade{"Counted", FacadeLayer::Lite, FacadeThreads::Any};
    Counted() { ++countedMade; }
};

std::vector<std::string> stops;
struct Working {
    static constexpr FacadeInfo Facade{"Working", FacadeLayer::Lite, FacadeThreads::Any};
    // Called by the reset while Get still returns this object, so work can be stopped before a
    // successor exists.
    void BeforeReset() {
        stops.push_back(&FacadeContext<Working>::Get() == this ? "stopped while current" : "stopped late");
    }
};

struct MainOnly {
    static constexpr FacadeInfo Facade{"MainOnlyFacade", FacadeLayer::Lite, FacadeThreads::Main};
};

class FacadeContextTest : public ::testing::Test {
protected:
    // Entries of an earlier test's resets would otherwise show up in this one's comparison.
    void SetUp() override { journal.clear(); }
};

TEST_F(FacadeContextTest, TheStateIsMadeOnceAtFirstUse) {
    // Made here at the first run, already made by an earlier one (--gtest_repeat).
    const int madeBefore = countedMade;
    const int contextsBefore = FacadeContexts::Count();
    std::vector<std::thread> threads;
    // Sized in advance so each thread writes its own element; growing the vector from the threads
    // would be a data race.
    std::vector<Counted*> seen(8);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &FacadeContext<Counted>::Get(); });
    for (auto& t : threads) t.join();
    const int made = countedMade - madeBefore;
    // One at the first run, or zero when a repeated run finds the state already made.
    EXPECT_LE(made, 1);
    EXPECT_EQ(FacadeContexts::Count() - contextsBefore, made) << "registered for reset when made";
    for (Counted* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(&FacadeContext<Counted>::Get(), seen[0]);
}

TEST_F(FacadeContextTest, AResetReplacesTheStateThenDestroysTheOldOne) {
    FacadeContext<LiteA>::Get().value = 7;
    LiteA* old = &FacadeContext<LiteA>::Get();
    FacadeContext<LiteA>::Reset();
    EXPECT_EQ(FacadeContext<LiteA>::Get().value, 0);
    // The old state is destroyed only after the new one exists, so the addresses must differ. The
    // old pointer is compared, not dereferenced.
    EXPECT_NE(&FacadeContext<LiteA>::Get(), old);
    EXPECT_EQ(journal, (std::vector<std::string>{"1:gone after its successor came"}));
}

TEST_F(FacadeContextTest, ResetAllGoesFromTheNewestLibraryDown) {
    FacadeContext<LiteA>::Get();
    FacadeContext<ClientB>::Get();
    FacadeContext<MainC>::Get();
    FacadeContext<LiteD>::Get();
    journal.clear();
    FacadeContexts::ResetAll();
    // The layer comes first: Main (3), then Client (2), then Lite. Within Lite the later one goes
    // first, so 4 precedes 1, although 4 was made after 3 and 2.
    EXPECT_EQ(journal, (std::vector<std::string>{"3:gone after its successor came", "2:gone after its successor came",
                                                 "4:gone after its successor came", "1:gone after its successor came"}));
}

TEST_F(FacadeContextTest, AStateStopsItsWorkBeforeItIsReplaced) {
    FacadeContext<Working>::Get();
    stops.clear();
    FacadeContext<Working>::Reset();
    EXPECT_EQ(stops, (std::vector<std::string>{"stopped while current"}));
}

TEST_F(FacadeContextTest, AMainThreadStateChecksItsCaller) {
    EXPECT_NO_THROW(FacadeContext<MainOnly>::Get()) << "no main thread named yet";
    // The predicate answers false, so the test's own thread counts as a wrong one and no second
    // thread is needed.
    MainThread::Install([] { return false; }, "call it from the main thread", true);
    try {
        FacadeContext<MainOnly>::Get();
        ADD_FAILURE() << "no failure";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "MainOnlyFacade is used on the main thread only, but was called on another thread: call it from "
                     "the main thread");
    }
    MainThread::Install([] { return true; }, "", true);
    EXPECT_NO_THROW(FacadeContext<MainOnly>::Get());
    // Also cleans up for later tests, which would otherwise run with this predicate installed.
    FacadeContexts::ResetAll();
    EXPECT_FALSE(MainThread::Checking()) << "a reset forgets the main thread";
}

} // namespace
} // namespace Tech::Vesk
