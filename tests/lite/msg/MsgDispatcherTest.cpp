/*
 * Exercises MsgDispatcher, which keeps listeners under message names and calls them in turn on a
 * send. The tests cover call order, cancellation, changes made in the middle of a send, weak and
 * strong registration, failing listeners and the dump text. Probes append their calls to one trace
 * vector in the fixture, and a test compares the whole trace and empties it before its next step.
 * A probe's action runs inside the dispatcher's walk, so through it a test can add, remove,
 * cancel, send again or even destroy the dispatcher while a send is under way. A log capture
 * beside the dispatcher shows which failures are reported and which cases stay silent.
 */
#include "lite/msg/MsgDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/msg/FixedMsgHandler.h"

namespace Tech::Vesk::Msg::DispatchProbes {

/// A listener target that records its calls in a shared trace.
struct Probe : std::enable_shared_from_this<Probe> {
    // Keeps the address of the trace, so the vector must outlive every call made to the probe.
    Probe(std::string name_, std::vector<std::string>& trace_) : name(std::move(name_)), trace(&trace_) {}

    // Writes the name alone for a null message and "name:message" otherwise, so a trace entry also
    // tells which kind of send reached the probe.
    void On(MsgData* msg) {
        std::string entry = name;
        if (msg) entry.append(":").append(msg->ToString());
        // The entry goes in before the action runs. A throwing action therefore still leaves its
        // call in the trace, and a change the action makes to the message shows only in the
        // entries of later probes.
        trace->push_back(std::move(entry));
        if (action) action(msg);
    }
    void Other(MsgData*) { trace->push_back(name + ".Other"); }
    // The weak handler's error text shows this as its obj part, for example "obj=Probe(A)".
    std::string ToString() const { return "Probe(" + name + ")"; }

    // Binds the bare pointer, so the delegate does not keep the probe alive. Each call builds a
    // new delegate, yet two of them for the same probe and method compare equal, which is why
    // tests can remove or look up a listener with a fresh one.
    MsgListener Listener() { return MsgListener::Bind<&Probe::On>(this); }
    MsgListener OtherListener() { return MsgListener::Bind<&Probe::Other>(this); }

    std::string name;
    std::vector<std::string>* trace;
    std::function<void(MsgData*)> action; // runs after the call is recorded
};

// Has no target object, so a weak registration finds nothing to watch.
void FreeListener(MsgData*) {}

} // namespace Tech::Vesk::Msg::DispatchProbes

namespace Tech::Vesk::Msg {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;
using namespace DispatchProbes;

// The capture is declared before the dispatcher, so it is in place first and is torn down after
// the dispatcher has gone.
class MsgDispatcherTest : public ::testing::Test {
protected:
    // The shared_ptr matters: a weak registration of a raw binding finds its owner through it. The
    // test must hold on to the pointer, since Listener() does not.
    std::shared_ptr<Probe> probe(const std::string& name) { return std::make_shared<Probe>(name, trace); }
    // Moves the entries out and leaves an empty trace, so each expectation sees only the calls
    // made since the one before.
    std::vector<std::string> takeTrace() { return std::exchange(trace, {}); }

    LogCapture log;
    MsgDispatcher dispatcher;
    std::vector<std::string> trace;
};

// B's entry contains seenBy=A, which proves that both listeners got the same object. A's own entry
// lacks it because the probe records before it acts. The listener under "Miss" would add "B.Other"
// if names were not kept apart.
TEST_F(MsgDispatcherTest, CallsListenersInRegistrationOrderSharingOneMessage) {
    auto a = probe("A"), b = probe("B");
    a->action = [](MsgData* msg) { msg->SetData("seenBy", "A"); };
    dispatcher.AddListener("Hit", a->Listener());
    dispatcher.AddListener("Hit", b->Listener());
    dispatcher.AddListener("Miss", b->OtherListener());

    MsgData msg("Hit", "n", 1);
    dispatcher.SendMsg(msg);
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"A:MsgData(Hit,n=1)", "B:MsgData(Hit,n=1,seenBy=A)"}));
    EXPECT_EQ(msg.GetString("seenBy"), "A");
    EXPECT_TRUE(log.messages().empty());
}

// A send by name alone builds no message, so a listener must be ready for a null pointer.
TEST_F(MsgDispatcherTest, NameOnlySendPassesNoMessage) {
    auto a = probe("A"), b = probe("B");
    std::vector<MsgData*> seen;
    a->action = [&](MsgData* msg) { seen.push_back(msg); };
    dispatcher.AddListener("Tick", a->Listener());
    dispatcher.AddListener("Tick", b->Listener());
    dispatcher.SendMsg("Tick");
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"A", "B"}));
    // The expected vector has one element, a null pointer; it is not empty. A ran once and was
    // handed null.
    EXPECT_EQ(seen, std::vector<MsgData*>{nullptr});
}

// The action marks every message it gets. If a message were reused, the second entry would show
// touched beside n=2; instead each one holds just the pairs of its own call, here one, two and
// five of them.
TEST_F(MsgDispatcherTest, SendWithPairsBuildsAFreshMessageEachCall) {
    auto a = probe("A");
    a->action = [](MsgData* msg) { msg->SetData("touched", true); };
    dispatcher.AddListener("Hit", a->Listener());
    dispatcher.SendMsg("Hit", "n", 1);
    dispatcher.SendMsg("Hit", "n", 2, "m", 2.5f);
    dispatcher.SendMsg("Hit", "a", 1, "b", 2, "c", 3, "d", 4, "e", 5);
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"A:MsgData(Hit,n=1)", "A:MsgData(Hit,n=2,m=2.5)",
                                                     "A:MsgData(Hit,a=1,b=2,c=3,d=4,e=5)"}));
}

// Names match case and all, so "hit" does not reach the listener of "Hit". None of these sends is
// an error, hence the empty log.
TEST_F(MsgDispatcherTest, SendsUnderEmptyOrUnknownNamesDoNothing) {
    auto a = probe("A");
    dispatcher.AddListener("Hit", a->Listener());
    dispatcher.SendMsg("");
    dispatcher.SendMsg("hit");
    dispatcher.SendMsg(MsgData(""));
    // The cast gives the argument the type MsgData*, so this checks a null message and not a name.
    dispatcher.SendMsg(static_cast<MsgData*>(nullptr));
    EXPECT_TRUE(takeTrace().empty());
    EXPECT_TRUE(log.messages().empty());
}

// A cancel can sit on the message or on the dispatcher; both must stop the walk in the same way.
enum class CancelBy { MessageFlag, CancelCurrentMsg };

class MsgDispatcherCancel : public MsgDispatcherTest, public ::testing::WithParamInterface<CancelBy> {};

// The first send is cancelled by A, so B is missing from the trace. The second uses a new message
// and A no longer cancels, so both run, which shows that neither way of cancelling carries over to
// a later send.
TEST_P(MsgDispatcherCancel, StopsLaterListenersForThisDispatchOnly) {
    auto a = probe("A"), b = probe("B");
    bool cancel = true;
    a->action = [&](MsgData* msg) {
        if (!cancel) return;
        if (GetParam() == CancelBy::MessageFlag) msg->IsCanceled = true;
        else dispatcher.CancelCurrentMsg();
    };
    dispatcher.AddListener("Hit", a->Listener());
    dispatcher.AddListener("Hit", b->Listener());

    MsgData msg("Hit");
    dispatcher.SendMsg(msg);
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"A:MsgData(Hit)"});

    cancel = false;
    dispatcher.SendMsg("Hit", "n", 2);
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"A:MsgData(Hit,n=2)", "B:MsgData(Hit,n=2)"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, MsgDispatcherCancel,
                         ::testing::Values(CancelBy::MessageFlag, CancelBy::CancelCurrentMsg),
                         [](const auto& row) {
                             // GoogleTest makes this text part of the test's name, so it must be
                             // unique within the suite and free of spaces.
                             return row.param == CancelBy::MessageFlag ? "MessageFlag" : "CancelCurrentMsg";
                         });

// The flag belongs to the message and a send does not reset it, so whoever wants to send the same
// object again has to clear it first.
TEST_F(MsgDispatcherTest, ACanceledMessageSentAgainReachesNoListener) {
    auto a = probe("A");
    dispatcher.AddListener("Hit", a->Listener());
    MsgData msg("Hit");
    msg.IsCanceled = true;
    dispatcher.SendMsg(msg);
    EXPECT_TRUE(takeTrace().empty());
}

// The dispatcher has one cancel flag for all sends in progress. Inner sets it while A is still
// running, and when control returns to the outer walk the flag is still set, so B is not called.
TEST_F(MsgDispatcherTest, ACancelInANestedSendAlsoEndsTheOuterWalk) {
    auto a = probe("A"), b = probe("B"), inner = probe("Inner");
    a->action = [&](MsgData*) { dispatcher.SendMsg("Inner"); };
    inner->action = [&](MsgData*) { dispatcher.CancelCurrentMsg(); };
    dispatcher.AddListener("Outer", a->Listener());
    dispatcher.AddListener("Outer", b->Listener());
    dispatcher.AddListener("Inner", inner->Listener());

    dispatcher.SendMsg("Outer");
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"A", "Inner"}));
}

// A listener cancels, then sends under another name: whether the outer walk
// goes on depends on whether that nested send found handlers (it clears the
// shared flag at its start) or not (the flag stays set).
struct NestedAfterCancel {
    // Serves both as the test's name and as the printed form of the row.
    const char* label;
    // Runs before the outer send and decides what the name "Nested" has registered when A sends to
    // it.
    std::function<void(MsgDispatcher&, std::shared_ptr<Probe>)> prepareNested;
    // The full trace of the outer send; whether it ends in "B" tells if the cancel survived.
    std::vector<std::string> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the label; otherwise it would show
// the struct as raw bytes.
void PrintTo(const NestedAfterCancel& row, std::ostream* os) { *os << row.label; }


class MsgDispatcherNestedAfterCancel : public MsgDispatcherTest,
                                       public ::testing::WithParamInterface<NestedAfterCancel> {};

// With a handler under "Nested" the trace is A, Nested, B: A cancels, the nested send clears the
// flag as it starts, and the outer walk goes on. Without one the nested send leaves the flag
// alone, and the trace stops at A.
TEST_P(MsgDispatcherNestedAfterCancel, NestedSendDecidesTheSharedFlag) {
    auto a = probe("A"), b = probe("B"), nested = probe("Nested");
    GetParam().prepareNested(dispatcher, nested);
    a->action = [&](MsgData*) {
        // The cancel has to come before the nested send; the other way round, nothing would clear
        // it and B would be skipped in every row.
        dispatcher.CancelCurrentMsg();
        dispatcher.SendMsg("Nested");
    };
    dispatcher.AddListener("Outer", a->Listener());
    dispatcher.AddListener("Outer", b->Listener());
    dispatcher.SendMsg("Outer");
    EXPECT_EQ(takeTrace(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MsgDispatcherNestedAfterCancel,
    ::testing::Values(
        NestedAfterCancel{"WithHandlers",
                          [](MsgDispatcher& d, std::shared_ptr<Probe> p) { d.AddListener("Nested", p->Listener()); },
                          {"A", "Nested", "B"}},
        NestedAfterCancel{"NeverRegistered", [](MsgDispatcher&, std::shared_ptr<Probe>) {}, {"A"}},
        NestedAfterCancel{"Emptied",
                          [](MsgDispatcher& d, std::shared_ptr<Probe> p) {
                              d.AddListener("Nested", p->Listener());
                              // The name is still known to the dispatcher but has no handlers, and
                              // that must count the same as a name never registered.
                              d.RemoveListener("Nested");
                          },
                          {"A"}}),
    [](const auto& row) { return std::string(row.param.label); });

// The cancel is made while no send is running. "Nobody" has no handlers and leaves the flag set,
// then "Hit" clears it as it starts, so A is still called.
TEST_F(MsgDispatcherTest, ACancelLeftFromEarlierIsClearedByTheNextSendWithHandlers) {
    auto a = probe("A");
    dispatcher.AddListener("Hit", a->Listener());
    dispatcher.CancelCurrentMsg();
    dispatcher.SendMsg("Nobody");
    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"A"});
}

// A send covers the listeners that were there when it started. Late is already counted after the
// first send but runs only in the second. A tries to add it again then, and that repeat is ignored
// as a duplicate.
TEST_F(MsgDispatcherTest, AListenerAddedDuringASendRunsFromTheNextOne) {
    auto a = probe("A"), late = probe("Late");
    a->action = [&](MsgData*) { dispatcher.AddListener("Hit", late->Listener()); };
    dispatcher.AddListener("Hit", a->Listener());

    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"A"});
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 2);
    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"A", "Late"}));
}

// Removal takes effect at once for a walk in progress: B is skipped although it was registered
// when the send began. C still gets its turn, so taking out two earlier entries must not make the
// walk lose its place.
TEST_F(MsgDispatcherTest, AListenerRemovedDuringASendBeforeItsTurnIsNotCalled) {
    auto a = probe("A"), b = probe("B"), c = probe("C");
    a->action = [&](MsgData*) {
        dispatcher.RemoveListener("Hit", a->Listener());  // itself: already running
        dispatcher.RemoveListener("Hit", b->Listener());
    };
    dispatcher.AddListener("Hit", a->Listener());
    dispatcher.AddListener("Hit", b->Listener());
    dispatcher.AddListener("Hit", c->Listener());

    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 1);
}

// A clear in the middle of a send drops the listener still waiting and the name itself, which is
// why the dump shows zero names.
TEST_F(MsgDispatcherTest, ClearingDuringASendEndsItAndLeavesTheDispatcherUsable) {
    auto a = probe("A"), b = probe("B");
    a->action = [&](MsgData*) { dispatcher.ClearListener(); };
    dispatcher.AddListener("Hit", a->Listener());
    dispatcher.AddListener("Hit", b->Listener());

    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"A"});
    EXPECT_EQ(dispatcher.Dump(), "[MsgDispatcher] (0)");

    a->action = nullptr;
    // The same name is registered anew, to show that the interrupted walk left nothing behind that
    // would hide or stop a later listener.
    dispatcher.AddListener("Hit", b->Listener());
    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"B"});
}

// The dispatcher goes away while its own SendMsg is still on the call stack. After A returns, the
// send must notice this without reading any member, and must not go on to B.
TEST_F(MsgDispatcherTest, ADispatcherDestroyedByItsOwnListenerEndsTheSend) {
    auto owned = std::make_unique<MsgDispatcher>();
    auto a = probe("A"), b = probe("B");
    a->action = [&](MsgData*) { owned.reset(); };
    owned->AddListener("Die", a->Listener());
    owned->AddListener("Die", b->Listener());
    owned->SendMsg("Die", "n", 1);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"A:MsgData(Die,n=1)"});
}

// An exception from a listener is caught around that one call, so B still runs. The listener stays
// registered, so the second send fails and is logged again, this time with an empty msg part
// because a send by name has no message.
TEST_F(MsgDispatcherTest, AThrowingListenerIsLoggedAndStaysRegistered) {
    auto a = probe("A"), b = probe("B");
    a->action = [](MsgData*) { throw std::runtime_error("boom"); };
    dispatcher.AddListener("Hit", a->Listener(), false, "thrower");
    dispatcher.AddListener("Hit", b->Listener());

    dispatcher.SendMsg("Hit", "n", 1);
    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"A:MsgData(Hit,n=1)", "B:MsgData(Hit,n=1)", "A", "B"}));
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (std::vector<std::string>{
                  "Execute msg handler error, method=void On(MsgData*), info=thrower, msg=MsgData(Hit,n=1), error=boom",
                  "Execute msg handler error, method=void On(MsgData*), info=thrower, msg=, error=boom"}));
    // The record keeps the exception's own text apart from the formatted message.
    EXPECT_EQ(log.records().at(0).exceptionMessage, "boom");
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 2);
}

// A throw must not be mistaken for a dead target: the weak registration is still there afterwards.
// The error text differs from the strong one in naming the target object as well.
TEST_F(MsgDispatcherTest, AThrowingWeakListenerIsLoggedAndStaysRegistered) {
    auto a = probe("A");
    a->action = [](MsgData*) { throw std::runtime_error("weak boom"); };
    dispatcher.AddListener("Hit", a->Listener(), true, "weak thrower");

    dispatcher.SendMsg("Hit", "n", 1);
    EXPECT_EQ(log.messages(VeskLogType::Error),
              std::vector<std::string>{"Execute weak msg handler error, obj=Probe(A), method=void On(MsgData*), "
                                       "info=weak thrower, msg=MsgData(Hit,n=1), error=weak boom"});
    EXPECT_NE(log.records().at(0).exception, nullptr);
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 1);
    EXPECT_TRUE(dispatcher.HasListener("Hit", a->Listener()));
}

// The delegate passed in shares ownership of the probe, but the registration must keep only a weak
// hold. Once the temporary delegate is gone, the test's own pointer is the last owner, and
// resetting it destroys the probe even after a send has used it.
TEST_F(MsgDispatcherTest, AWeakRegistrationNeverKeepsItsTargetAlive) {
    auto a = probe("A");
    std::weak_ptr<Probe> watch = a;
    dispatcher.AddListener("Hit", MsgListener::Bind<&Probe::On>(a), true);  // a strong delegate, registered weakly
    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"A"});
    a.reset();
    EXPECT_TRUE(watch.expired());
}

// The counterpart with default registration: after the reset the dispatcher holds the only owner,
// so the probe still answers the send. It is destroyed once ClearListener lets go of the delegate.
TEST_F(MsgDispatcherTest, AStrongRegistrationOfASharedTargetKeepsItAlive) {
    auto a = probe("A");
    std::weak_ptr<Probe> watch = a;
    dispatcher.AddListener("Hit", MsgListener::Bind<&Probe::On>(a));
    a.reset();
    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"A"});
    EXPECT_FALSE(watch.expired());
    dispatcher.ClearListener();
    EXPECT_TRUE(watch.expired());
}

// Between the target's death and the next send the two queries disagree: ListenerCount still
// counts the dead entry, so it gives 2, while HasListener already denies it. The send then drops
// the entry without logging anything.
TEST_F(MsgDispatcherTest, AWeakListenerWhoseTargetDiedIsDroppedAtTheNextSendOfItsName) {
    auto a = probe("A"), b = probe("B");
    // Taken while the probe is alive, since Listener() is called on it. The copy owns nothing, so
    // the reset below really destroys the probe.
    MsgListener listener = a->Listener();
    dispatcher.AddListener("Hit", listener, true);
    dispatcher.AddListener("Hit", b->Listener());
    dispatcher.AddListener("Other", listener, true);
    a.reset();

    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 2);
    EXPECT_FALSE(dispatcher.HasListener("Hit", listener));
    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"B"});
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 1);
    EXPECT_EQ(dispatcher.ListenerCount("Other"), 1);  // only a send of its own name drops it
    EXPECT_TRUE(log.messages().empty());
}

// Here it is the delegate that is weak, not the registration. Calling it after the target's death
// does nothing, and as the handler does not watch the target, the entry stays until someone
// removes it.
TEST_F(MsgDispatcherTest, AStrongRegistrationOfAWeakDelegateStaysWhenItsTargetDies) {
    auto a = probe("A");
    dispatcher.AddListener("Hit", MsgListener::BindWeak<&Probe::On>(a));
    a.reset();
    dispatcher.SendMsg("Hit");
    EXPECT_TRUE(takeTrace().empty());
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 1);
}

// A raw pointer is enough for a weak registration if the object derives from
// enable_shared_from_this and a shared_ptr owns it. Identity rests on target and method and not on
// how the delegate holds the target, so the binding made from the shared_ptr removes the entry
// made from the raw pointer.
TEST_F(MsgDispatcherTest, AWeakListenerOfARawTargetIsWatchedThroughItsSharedOwner) {
    auto a = probe("A");
    dispatcher.AddListener("Hit", a->Listener(), true);  // Bind(T*) on an enable_shared_from_this target
    EXPECT_TRUE(dispatcher.HasListener("Hit", a->Listener()));
    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"A"});

    dispatcher.RemoveListener("Hit", MsgListener::Bind<&Probe::On>(a));  // same identity, strong form
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 0);
}

// Weak registrations of listeners that have nothing to watch: a programming
// error, refused at registration with a text that names the fix.
struct Unwatchable {
    const char* label;
    // Called inside the test and not while the table is built, so each case binds its listener
    // afresh.
    std::function<MsgListener()> make;
    // A piece of the exception text that must appear; it differs between object targets and
    // listeners without any object.
    const char* fix;
};
void PrintTo(const Unwatchable& row, std::ostream* os) { *os << row.label; }

class MsgDispatcherUnwatchableWeak : public MsgDispatcherTest, public ::testing::WithParamInterface<Unwatchable> {};

// The refusal must come before anything is stored, so neither the listener nor the name "Hit" is
// left behind. The same delegate is then accepted strongly, which shows that only the weak form
// was at fault.
TEST_P(MsgDispatcherUnwatchableWeak, IsRefusedAtRegistrationAndLeavesNoTrace) {
    const MsgListener listener = GetParam().make();
    try {
        dispatcher.AddListener("Hit", listener, true, "weak");
        // FAIL records the failure and returns from the test, so the checks below run only after
        // the expected exception.
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        const std::string text = e.what();
        EXPECT_TRUE(text.starts_with("Cannot register '" + listener.OperationText() + "' weakly: ")) << text;
        EXPECT_NE(text.find(GetParam().fix), std::string::npos) << text;
    }
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 0);
    EXPECT_EQ(dispatcher.Dump(), "[MsgDispatcher] (0)");

    dispatcher.AddListener("Hit", listener);  // strongly it is fine
    EXPECT_TRUE(dispatcher.HasListener("Hit", listener));
    EXPECT_TRUE(log.messages().empty());
}

// Does not derive from enable_shared_from_this, so a raw pointer to it leads to no owner.
struct PlainTarget {
    void On(MsgData*) {}
};
// These targets are globals because the lambdas in the table capture nothing and need objects that
// exist whenever they are called.
PlainTarget g_plain;
// Defined before the probe below, which takes its address during start-up. The fixture's trace
// cannot serve here, as it exists only while a test runs.
std::vector<std::string> g_unownedTrace;
Probe g_unowned("Unowned", g_unownedTrace);  // enable_shared_from_this, but no shared_ptr owns it

INSTANTIATE_TEST_SUITE_P(
    Kinds, MsgDispatcherUnwatchableWeak,
    ::testing::Values(
        Unwatchable{"PlainTarget", [] { return MsgListener::Bind<&PlainTarget::On>(&g_plain); },
                    "Bind a target owned by a std::shared_ptr"},
        Unwatchable{"UnownedTarget", [] { return g_unowned.Listener(); }, "Bind a target owned by a std::shared_ptr"},
        Unwatchable{"FreeFunction", [] { return MsgListener::Bind<&FreeListener>(); }, "Register it strongly"},
        Unwatchable{"FunctionPointer", [] { return MsgListener(&FreeListener); }, "Register it strongly"},
        Unwatchable{"Lambda", [] { return MsgListener([](MsgData*) {}); }, "Register it strongly"}),
    [](const auto& row) { return std::string(row.param.label); });

// The first listener removes every later one and deletes its object (they are
// non-owning bindings): the send reaches none of them, also once the
// removals have emptied more than half of the list.
TEST_F(MsgDispatcherTest, AListenerMayDeleteTheTargetsOfLaterListenersItRemoved) {
    // Nothing owns a Doomed in a way the dispatcher could watch. Any call through its binding
    // after the delete would touch freed memory.
    struct Doomed {
        std::vector<std::string>* trace;
        std::string name;
        void On(MsgData*) { trace->push_back(name); }
    };
    std::vector<std::unique_ptr<Doomed>> doomed;
    // With forty targets behind the first listener, the removals take 40 of 41 entries and so pass
    // the halfway mark while the walk is still on its first entry.
    for (int i = 0; i < 40; ++i) doomed.push_back(std::make_unique<Doomed>(Doomed{&trace, std::to_string(i)}));
    auto first = probe("First");
    first->action = [&](MsgData*) {
        for (auto& d : doomed) {
            // Removal comes before the delete, since the binding that identifies the entry is made
            // from the pointer that the reset frees.
            dispatcher.RemoveListener("Hit", MsgListener::Bind<&Doomed::On>(d.get()));
            d.reset();
        }
    };
    dispatcher.AddListener("Hit", first->Listener());
    for (auto& d : doomed) dispatcher.AddListener("Hit", MsgListener::Bind<&Doomed::On>(d.get()));

    dispatcher.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"First"});
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 1);
}

// The removal happens two levels down, in a send under another name. The outer walk must see it
// when it resumes, so B does not run.
TEST_F(MsgDispatcherTest, ANestedSendRemovingALaterListenerHidesItFromTheOuterSend) {
    auto a = probe("A"), b = probe("B"), inner = probe("Inner");
    a->action = [&](MsgData*) { dispatcher.SendMsg("Inner"); };
    inner->action = [&](MsgData*) { dispatcher.RemoveListener("Outer", b->Listener()); };
    dispatcher.AddListener("Outer", a->Listener());
    dispatcher.AddListener("Outer", b->Listener());
    dispatcher.AddListener("Inner", inner->Listener());
    dispatcher.SendMsg("Outer");
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"A", "Inner"}));
}

// Name, target and method make up the identity. The weak flag, the info text and the form of
// binding do not count, so the second and third calls are ignored and the first registration keeps
// its settings.
TEST_F(MsgDispatcherTest, AListenerIsRegisteredAtMostOncePerName) {
    auto a = probe("A"), twin = probe("A");
    dispatcher.AddListener("Hit", a->Listener(), false, "first");
    dispatcher.AddListener("Hit", a->Listener(), true, "second");
    dispatcher.AddListener("Hit", MsgListener::Bind<&Probe::On>(a), false, "third");
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 1);

    dispatcher.AddListener("Hit", a->OtherListener());  // another method
    dispatcher.AddListener("Hit", twin->Listener());    // another target
    dispatcher.AddListener("Miss", a->Listener());      // another name
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 3);
    EXPECT_EQ(dispatcher.ListenerCount("Miss"), 1);

    dispatcher.SendMsg("Hit");
    // The last "A" comes from twin, a separate object that merely has the same name.
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"A", "A.Other", "A"}));
    // The number in the header counts names, the number after each name counts its handlers. An
    // info gets a line of its own, here only "first", as the infos of the ignored duplicates were
    // not kept.
    EXPECT_EQ(dispatcher.Dump(),
              "[MsgDispatcher] (2)"
              "\n\t1> Hit : 3\n\t\t> Tech.Vesk.Msg.FixedMsgHandler\n\t\t\tfirst"
              "\n\t\t> Tech.Vesk.Msg.FixedMsgHandler\n\t\t> Tech.Vesk.Msg.FixedMsgHandler"
              "\n\t2> Miss : 1\n\t\t> Tech.Vesk.Msg.FixedMsgHandler");
}

// Copies of one delegate compare equal, so the second registration is ignored and the counter
// reaches 1, not 2. Whoever wants to remove a lambda later has to keep the delegate it was
// registered with.
TEST_F(MsgDispatcherTest, ALambdaIsTheSameListenerOnlyAsACopyOfItsDelegate) {
    int calls = 0;
    MsgListener counting = [&](MsgData*) { ++calls; };
    dispatcher.AddListener("Hit", counting);
    dispatcher.AddListener("Hit", MsgListener(counting));
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 1);
    EXPECT_TRUE(dispatcher.HasListener("Hit", counting));
    dispatcher.SendMsg("Hit");
    EXPECT_EQ(calls, 1);
    dispatcher.RemoveListener("Hit", counting);
    EXPECT_FALSE(dispatcher.HasListener("Hit"));
}

// Besides being ignored, a null listener must not create its name either: the dump still shows
// zero names after two attempts under "Hit".
TEST_F(MsgDispatcherTest, EmptyNamesAndNullListenersAreIgnored) {
    auto a = probe("A");
    dispatcher.AddListener("", a->Listener());
    dispatcher.AddListener("Hit", MsgListener());
    dispatcher.AddListener("Hit", nullptr);
    EXPECT_EQ(dispatcher.Dump(), "[MsgDispatcher] (0)");
    EXPECT_EQ(dispatcher.ListenerCount(""), 0);
    EXPECT_FALSE(dispatcher.HasListener(""));
    EXPECT_FALSE(dispatcher.HasListener("", a->Listener()));
    EXPECT_FALSE(dispatcher.HasListener("Hit", MsgListener()));
    dispatcher.RemoveListener("", a->Listener());
    dispatcher.RemoveListener("");
    EXPECT_EQ(dispatcher.Dump(), "[MsgDispatcher] (0)");
}

// Removing by listener takes out one entry, also a weak one found through a plain binding.
// Removing by name takes out all of that name's entries but keeps the name.
TEST_F(MsgDispatcherTest, RemovalForgetsRegistrationsButKeepsTheNamesUntilCleared) {
    auto a = probe("A"), b = probe("B");
    dispatcher.AddListener("Hit", a->Listener());
    dispatcher.AddListener("Hit", b->Listener(), true);
    dispatcher.AddListener("Miss", a->Listener());

    dispatcher.RemoveListener("Hit", b->Listener());
    EXPECT_EQ(dispatcher.ListenerCount("Hit"), 1);
    EXPECT_FALSE(dispatcher.HasListener("Hit", b->Listener()));
    EXPECT_TRUE(dispatcher.HasListener("Hit", a->Listener()));
    dispatcher.RemoveListener("Miss", b->Listener());  // not registered there
    EXPECT_EQ(dispatcher.ListenerCount("Miss"), 1);

    dispatcher.RemoveListener("Hit");
    EXPECT_FALSE(dispatcher.HasListener("Hit"));
    // The header still counts two names because "Hit" is remembered, but a name without handlers
    // is not listed and uses up no number, so "Miss" comes first.
    EXPECT_EQ(dispatcher.Dump(), "[MsgDispatcher] (2)\n\t1> Miss : 1\n\t\t> Tech.Vesk.Msg.FixedMsgHandler");

    dispatcher.ClearListener();
    EXPECT_EQ(dispatcher.Dump(), "[MsgDispatcher] (0)");
    EXPECT_EQ(dispatcher.ListenerCount("Miss"), 0);
    dispatcher.SendMsg("Miss");
    EXPECT_TRUE(takeTrace().empty());
}

// "Alpha" is emptied before "Mid" arrives and filled again after it, yet it is listed second,
// because an emptied name holds its place.
TEST_F(MsgDispatcherTest, DumpListsNamesInFirstRegistrationOrderWithHandlersAndInfos) {
    auto a = probe("A"), b = probe("B");
    dispatcher.AddListener("Zeta", a->Listener(), false, "score panel");
    dispatcher.AddListener("Zeta", b->Listener(), true);
    dispatcher.AddListener("Alpha", a->Listener());
    dispatcher.RemoveListener("Alpha");
    // An empty info is still an info: the dump prints a line with nothing but tabs for it, whereas
    // the second listener of "Zeta", registered without one, gets no such line.
    dispatcher.AddListener("Mid", b->Listener(), true, "");
    dispatcher.AddListener("Alpha", b->Listener(), false, "back");  // keeps its first place

    EXPECT_EQ(dispatcher.Dump(),
              "[MsgDispatcher] (3)"
              "\n\t1> Zeta : 2"
              "\n\t\t> Tech.Vesk.Msg.FixedMsgHandler\n\t\t\tscore panel"
              "\n\t\t> Tech.Vesk.Msg.WeakMsgHandler"
              "\n\t2> Alpha : 1"
              "\n\t\t> Tech.Vesk.Msg.FixedMsgHandler\n\t\t\tback"
              "\n\t3> Mid : 1"
              "\n\t\t> Tech.Vesk.Msg.WeakMsgHandler\n\t\t\t");
}

// A dispatcher with its own handler factory.
class CustomDispatcher : public MsgDispatcher {
public:
    // Catches nothing itself, so an exception thrown in Execute goes up to the dispatcher's walk
    // and is not dealt with as a listener's error.
    struct Counting : IMsgHandler {
        explicit Counting(MsgListener l) : listener(std::move(l)) {}
        bool Execute(MsgData* msg) override {
            if (failing) throw std::runtime_error("handler broke");
            listener(msg);
            return true;
        }
        bool IsSameHandler(const MsgListener& other) const override { return listener == other; }
        const std::optional<std::string>& Info() const override { return info; }
        std::string ToString() const override { return "Counting"; }

        MsgListener listener;
        bool failing = false;
        // Set here and not taken from the registration, so the dump shows whether the handler's
        // own Info is used.
        std::optional<std::string> info = "custom";
    };

    // Makes the factory return null, which the dispatcher must accept as a refused registration.
    bool refuse = false;
    // Shares the handlers with the dispatcher, so a test can make one fail after it has been
    // registered.
    std::vector<std::shared_ptr<Counting>> made;

protected:
    // Strong registrations get a Counting handler that ignores the info passed in; weak ones go to
    // the base class and get its usual weak handler.
    std::shared_ptr<IMsgHandler> HandlerWrapper(const MsgListener& listener, bool isWeak,
                                                const std::optional<std::string>& info) override {
        if (refuse) return nullptr;
        if (isWeak) return MsgDispatcher::HandlerWrapper(listener, isWeak, info);
        made.push_back(std::make_shared<Counting>(listener));
        return made.back();
    }
};

TEST_F(MsgDispatcherTest, ASubclassDecidesWhatHandlerARegistrationMakes) {
    CustomDispatcher custom;
    auto a = probe("A"), b = probe("B");
    custom.AddListener("Hit", a->Listener());
    custom.AddListener("Hit", b->Listener(), true, "weak");
    custom.refuse = true;
    custom.AddListener("Refused", a->Listener());

    EXPECT_EQ(custom.made.size(), 1u);
    EXPECT_EQ(custom.ListenerCount("Refused"), 0);
    // The header says 2 because "Refused" was entered as a name before the factory turned its
    // handler down. With no handlers it is left out of the list.
    EXPECT_EQ(custom.Dump(),
              "[MsgDispatcher] (2)\n\t1> Hit : 2\n\t\t> Counting\n\t\t\tcustom"
              "\n\t\t> Tech.Vesk.Msg.WeakMsgHandler\n\t\t\tweak");
    custom.SendMsg("Hit");
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"A", "B"}));
}

// A failure in the handler itself weighs more than one in a listener: it ends the whole send, so B
// is not reached, and the report names the message instead of the method. Both handlers stay
// registered, so the second send fails in the same way.
TEST_F(MsgDispatcherTest, AFailingHandlerEndsTheSendWithOneReport) {
    CustomDispatcher custom;
    auto a = probe("A"), b = probe("B");
    custom.AddListener("Hit", a->Listener());
    custom.AddListener("Hit", b->Listener());
    // Handlers are stored in order of registration, so index 0 is A's and fails before B could be
    // called.
    custom.made.at(0)->failing = true;

    custom.SendMsg("Hit", "n", 1);
    custom.SendMsg("Hit");
    EXPECT_TRUE(takeTrace().empty());
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (std::vector<std::string>{"Send msg Hit error, msg=MsgData(Hit,n=1), exception=handler broke",
                                        "Send msg Hit error, msg=, exception=handler broke"}));
    EXPECT_EQ(log.records().at(0).exceptionMessage, "handler broke");
    EXPECT_EQ(custom.ListenerCount("Hit"), 2);
}

// Uses the handler without a dispatcher. A null listener does not match even another null one, so
// it cannot be found by comparison.
TEST(FixedMsgHandler, ANullListenerRunsNothingAndStays) {
    FixedMsgHandler handler(MsgListener(), "none");
    EXPECT_TRUE(handler.Execute(nullptr));
    EXPECT_FALSE(handler.IsSameHandler(MsgListener()));
    EXPECT_EQ(handler.ToString(), "Tech.Vesk.Msg.FixedMsgHandler");
}

} // namespace
} // namespace Tech::Vesk::Msg
