/*
 * Pins down how an event source delivers a value to its listeners when they change the list during
 * the send. The rules shown are that a removal takes effect at once, also for sends already
 * running, while an addition is first seen by sends that start later. Listeners write their name
 * and the value to a common journal, and their react hook makes the change under test from inside
 * the call. Further tests cover weak listeners, failures, nested sends and the argument counts.
 */
#include "lite/core/EventSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/LogCapture.h"

namespace Tech::Vesk {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;

// A listener that records its calls and runs an optional reaction.
struct Listener {
    std::string name;
    // Points to the fixture's journal, shared by the listeners so that their relative order is
    // recorded.
    std::vector<std::string>* journal;
    // Runs after the entry is written, so a reaction that throws or sends again still leaves its
    // caller's entry first.
    std::function<void()> react;
    void On(int v) {
        journal->push_back(name + std::to_string(v));
        if (react) react();
    }
    // Builds a new delegate on each call, and it matches earlier ones because target and operation
    // are equal. That is why tests can remove with a fresh handler(). The delegate holds a raw
    // pointer, so the listener must not move or die while registered.
    Delegate<void(int)> handler() { return Delegate<void(int)>::Bind<&Listener::On>(this); }
};

class EventSourceTest : public ::testing::Test {
protected:
    std::vector<std::string> journal;
    Listener a{"a", &journal, {}};
    Listener b{"b", &journal, {}};
    Listener c{"c", &journal, {}};
    EventSource<int> source;

    // Clears first, so the result shows this send alone, with entries of sends nested in it
    // included.
    std::vector<std::string> send(int v) {
        journal.clear();
        source.Send(v);
        return journal;
    }
};

using Calls = std::vector<std::string>;

TEST_F(EventSourceTest, SameListenerRegistersOnceAndOneRemovalRemovesIt) {
    EXPECT_FALSE(source.Active());
    // An empty delegate is ignored; had it been stored, Active would turn true.
    source.AddListener(nullptr);
    EXPECT_FALSE(source.Active());
    source.AddListener(a.handler());
    source.AddListener(a.handler());
    source.AddListener(b.handler());
    EXPECT_TRUE(source.Active());
    EXPECT_EQ(send(1), (Calls{"a1", "b1"}));

    // One removal is enough after two additions, because the second addition of a was dropped as a
    // duplicate.
    source.RemoveListener(a.handler());
    EXPECT_EQ(send(2), Calls{"b2"});
    source.RemoveListener(b.handler());
    EXPECT_FALSE(source.Active());
}

TEST_F(EventSourceTest, ListenerRemovingItselfIsCalledInThatSendOnly) {
    a.react = [&] { source.RemoveListener(a.handler()); };
    source.AddListener(a.handler());
    source.AddListener(b.handler());
    EXPECT_EQ(send(1), (Calls{"a1", "b1"}));
    EXPECT_EQ(send(2), Calls{"b2"});
}

TEST_F(EventSourceTest, ALaterListenerRemovedDuringASendIsNotCalledByIt) {
    a.react = [&] { source.RemoveListener(b.handler()); };
    source.AddListener(a.handler());
    source.AddListener(b.handler());
    source.AddListener(c.handler());
    EXPECT_EQ(send(1), (Calls{"a1", "c1"}));
    // The reaction runs again and removes b a second time; removing an absent listener does
    // nothing.
    EXPECT_EQ(send(2), (Calls{"a2", "c2"}));
}

// A listener deletes the object of a later, non-owning listener after
// removing it: the send must not reach the deleted object.
TEST_F(EventSourceTest, AListenerMayDeleteTheTargetOfALaterListenerItRemoved) {
    auto doomed = std::make_unique<Listener>(Listener{"doomed", &journal, {}});
    a.react = [&] {
        // The order matters: the source holds only a raw pointer to doomed, so it has to be
        // removed before the object is deleted.
        source.RemoveListener(doomed->handler());
        doomed.reset();
    };
    source.AddListener(a.handler());
    source.AddListener(doomed->handler());
    source.AddListener(c.handler());
    EXPECT_EQ(send(1), (Calls{"a1", "c1"}));
}

TEST_F(EventSourceTest, ListenerAddedDuringASendIsFirstCalledByTheNext) {
    a.react = [&] { source.AddListener(c.handler()); };
    source.AddListener(a.handler());
    EXPECT_EQ(send(1), Calls{"a1"});
    // In this send a adds c once more, but c is already registered and so appears a single time.
    EXPECT_EQ(send(2), (Calls{"a2", "c2"}));
}

TEST_F(EventSourceTest, ChangesDuringASendApplyInOrder) {
    a.react = [&] {
        source.RemoveListener(b.handler());
        source.AddListener(b.handler());  // removed, then added back: stays, behind this send
        source.AddListener(c.handler());
        source.RemoveListener(c.handler());  // added, then removed: absent
    };
    source.AddListener(a.handler());
    source.AddListener(b.handler());
    EXPECT_EQ(send(1), Calls{"a1"});
    // Switched off so the second send shows the list as the first one left it, without new
    // changes.
    a.react = nullptr;
    EXPECT_EQ(send(2), (Calls{"a2", "b2"}));
}

TEST_F(EventSourceTest, ClearInsideAListenerEndsTheSendAndEmpties) {
    a.react = [&] {
        // Put in before Clear to show that an addition still waiting for the next send is dropped
        // as well.
        source.AddListener(c.handler());  // cleared too
        source.Clear();
        // The source already reports itself empty inside the running send, not just after it.
        EXPECT_FALSE(source.Active());
    };
    source.AddListener(a.handler());
    source.AddListener(b.handler());
    EXPECT_EQ(send(1), Calls{"a1"});
    EXPECT_FALSE(source.Active());
    EXPECT_EQ(send(2), Calls{});

    // Clearing leaves the source usable: new listeners register and are called as before.
    source.AddListener(b.handler());
    EXPECT_EQ(send(3), Calls{"b3"});
}

TEST_F(EventSourceTest, AWeakListenerWhoseTargetIsGoneIsSkippedAndRemoved) {
    auto target = std::make_shared<Listener>(Listener{"weak", &journal, {}});
    source.AddListener(Delegate<void(int)>::BindWeak<&Listener::On>(target));
    source.AddListener(b.handler());
    EXPECT_EQ(send(1), (Calls{"weak1", "b1"}));
    // The source held the target only weakly, so this deletes it without a RemoveListener.
    target.reset();
    EXPECT_EQ(send(2), Calls{"b2"});
    source.RemoveListener(b.handler());
    // With b gone, only the dead weak entry could keep the source active, so false proves the
    // earlier send removed it.
    EXPECT_FALSE(source.Active());
}

TEST_F(EventSourceTest, FailingListenerIsLoggedAndTheOthersStillRun) {
    LogCapture capture;
    b.react = [] { throw std::runtime_error("listener failed"); };
    source.AddListener(a.handler());
    source.AddListener(b.handler());
    source.AddListener(c.handler());
    // b1 is present because On writes its entry before the reaction throws; c1 shows the send went
    // on.
    EXPECT_EQ(send(1), (Calls{"a1", "b1", "c1"}));
    auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, VeskLogType::Error);
    EXPECT_EQ(records[0].message, "Send Event Error");
    EXPECT_EQ(records[0].exceptionMessage, "listener failed");
}

TEST_F(EventSourceTest, ANestedSendSeesChangesMadeBeforeItAndTheOuterSendHonoursItsRemovals) {
    int depth = 0;
    a.react = [&] {
        // Stops the recursion: the nested send calls a again with depth 1, and that call returns
        // after writing a9.
        if (depth++ > 0) return;
        source.RemoveListener(b.handler());
        source.AddListener(c.handler());
        source.Send(9);  // nested: b is gone, c is there
        journal.push_back("nested-end");
    };
    source.AddListener(a.handler());
    source.AddListener(b.handler());
    // Send 1 writes a1, then the nested send 9 reaches a and c. Back in the outer send, b has been
    // removed and c was added after it began, so neither is called.
    EXPECT_EQ(send(1), (Calls{"a1", "a9", "c9", "nested-end"}));
    EXPECT_EQ(send(2), (Calls{"a2", "c2"}));
}

TEST(EventSource, CarriesZeroToFourArguments) {
    std::string got;
    EventSource<> none;
    none.AddListener([&] { got += "none;"; });
    none.Send();

    EventSource<int, std::string, bool, double> four;
    four.AddListener([&](int i, std::string s, bool f, double d) {
        got += std::to_string(i) + s + (f ? "T" : "F") + std::to_string(static_cast<int>(d * 2));
    });
    // Traced: 3, then x, then T for true, then 1.5 * 2 = 3 as an int, giving 3xT3.
    four.Send(3, "x", true, 1.5);
    EXPECT_EQ(got, "none;3xT3");
}

TEST(EventSource, IsUsableThroughItsInterface) {
    EventSource<int> source;
    int calls = 0;
    source.AddListener([&](int) { ++calls; });
    // Activity and clearing do not depend on the argument types, so code holding only the
    // interface can use them.
    IEventSource& view = source;
    EXPECT_TRUE(view.Active());
    view.Clear();
    EXPECT_FALSE(view.Active());
    source.Send(1);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace Tech::Vesk
