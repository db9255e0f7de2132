/*
 * Tests an ordered list whose entries are also stacked by key, and which may be changed while it
 * is being walked. A removal hides the entry from running walks at once, but its release and the
 * closing of holes wait until the outermost walk ends. An entry added during a walk is seen only
 * by walks started afterwards. Holes are closed once at most half of 32 or more slots are live,
 * which the tests observe through SlotCount. The entries are shared pointers, so weak pointers and
 * onRelease show the moment the list lets go.
 */
#include "lite/core/ListenerCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tech::Vesk {
namespace {

// An entry: a key (entries with one key are "equal") and a name for the
// journal; `onRelease` runs when the last owner lets it go.
struct Item {
    char key;
    std::string name;
    std::function<void()> onRelease;
    ~Item() {
        if (onRelease) onRelease();
    }
};
using Ptr = std::shared_ptr<Item>;

// Tells the list which key an entry belongs to; entries with the same key form one stack.
struct KeyOfItem {
    char operator()(const Ptr& item) const { return item->key; }
};
using Core = ListenerCore<Ptr, KeyOfItem, std::hash<char>>;

// Leaves onRelease empty on purpose: the temporary Item is destroyed here too and would fire the
// callback early. Tests set it on the finished object.
Ptr item(char key, std::string name) { return std::make_shared<Item>(Item{key, std::move(name), {}}); }

// Lists the live entries in order. It starts a walk of its own, so called during another walk it
// also shows entries that walk misses.
std::vector<std::string> names(Core& core) {
    std::vector<std::string> out;
    for (Core::Walk walk(core); Ptr* entry = walk.Next();) out.push_back((*entry)->name);
    return out;
}

using Names = std::vector<std::string>;

TEST(ListenerCore, KeepsOrderAndStacksEqualKeysNewestFirst) {
    Core core;
    core.Append(item('a', "a1"));
    core.Append(item('b', "b1"));
    core.Append(item('a', "a2"));
    core.Append(item('a', "a3"));
    EXPECT_EQ(names(core), (Names{"a1", "b1", "a2", "a3"}));
    EXPECT_TRUE(core.Contains('a'));
    EXPECT_FALSE(core.Contains('z'));

    std::vector<std::string> seen;
    // Returning false asks for the next entry, so the whole stack of a is visited, newest first,
    // and the result is false.
    EXPECT_FALSE(core.AnyOf('a', [&](const Ptr& p) {
        seen.push_back(p->name);
        return false;
    }));
    EXPECT_EQ(seen, (Names{"a3", "a2", "a1"}));

    // Takes a3, the newest entry of the key, not the last entry of the list in general.
    EXPECT_TRUE(core.RemoveLast('a'));
    EXPECT_EQ(names(core), (Names{"a1", "b1", "a2"}));
    // Removes from the middle of the stack and returns how many entries went; a2 must stay
    // reachable for the RemoveLast below.
    EXPECT_EQ(core.RemoveIf('a', [](const Ptr& p) { return p->name == "a1"; }), 1u);
    EXPECT_EQ(names(core), (Names{"b1", "a2"}));
    EXPECT_TRUE(core.RemoveLast('a'));
    EXPECT_FALSE(core.RemoveLast('a'));
    EXPECT_FALSE(core.Contains('a'));
    EXPECT_EQ(core.Count(), 1u);
}

TEST(ListenerCore, AWalkSkipsEntriesRemovedDuringItAndMissesEntriesAddedDuringIt) {
    Core core;
    core.Append(item('a', "a"));
    core.Append(item('b', "b"));
    core.Append(item('c', "c"));
    Names seen;
    for (Core::Walk walk(core); Ptr* entry = walk.Next();) {
        seen.push_back((*entry)->name);
        if ((*entry)->key == 'a') {
            core.RemoveLast('b');
            core.Append(item('d', "d"));
        }
    }
    // b was removed before the walk reached it, and d was appended after the walk began.
    EXPECT_EQ(seen, (Names{"a", "c"}));
    EXPECT_EQ(names(core), (Names{"a", "c", "d"}));
}

TEST(ListenerCore, ARemovalInANestedWalkHidesTheEntryFromTheOuterWalk) {
    Core core;
    for (char k : {'a', 'b', 'c'}) core.Append(item(k, std::string(1, k)));
    Names seen;
    bool nested = false;
    for (Core::Walk outer(core); Ptr* entry = outer.Next();) {
        seen.push_back((*entry)->name);
        if (nested) continue;
        nested = true;
        // Added after the outer walk began but before the inner one, so only the inner walk sees
        // d.
        core.Append(item('d', "d"));
        for (Core::Walk inner(core); Ptr* e = inner.Next();) {
            seen.push_back("inner " + (*e)->name);
            if ((*e)->key == 'b') core.RemoveLast('c');
        }
    }
    // The inner walk removes c while on b, then goes on to d. The outer walk resumes at b, skips c
    // and stops before d.
    EXPECT_EQ(seen, (Names{"a", "inner a", "inner b", "inner d", "b"}));
}

TEST(ListenerCore, ARemovedEntryIsReleasedWhenTheOutermostWalkEnds) {
    Core core;
    Ptr a = item('a', "a"), b = item('b', "b");
    std::weak_ptr<Item> watchA = a, watchB = b;
    // Moving hands over the test's reference, so the list is the only owner and the weak pointers
    // expire exactly when it releases.
    core.Append(std::move(a));
    core.Append(std::move(b));
    {
        Core::Walk outer(core);
        ASSERT_NE(outer.Next(), nullptr);
        {
            Core::Walk nested(core);
            nested.Next();
            Ptr* second = nested.Next();
            ASSERT_NE(second, nullptr);
            EXPECT_EQ((*second)->name, "b");
            // Removes b, the entry returned last by this walk. The walk ends at the next brace,
            // but the outer one is still running.
            nested.RemoveCurrent();
        }
        EXPECT_FALSE(watchB.expired()) << "kept while the outer walk runs";
        // b is still in memory at this point, yet already hidden from the outer walk.
        EXPECT_EQ(outer.Next(), nullptr);
    }
    EXPECT_TRUE(watchB.expired());
    EXPECT_EQ(core.Count(), 1u);

    core.RemoveLast('a');  // outside any walk: released at once
    EXPECT_TRUE(watchA.expired());
}

TEST(ListenerCore, ReleasingAnEntryMayChangeTheListAgain) {
    // Releasing happens at different moments: at the end of the walk in one case, directly in
    // RemoveLast in the other. Both must survive the callback changing the list.
    for (bool insideWalk : {false, true}) {
        SCOPED_TRACE(insideWalk ? "inside a walk" : "outside a walk");
        Core core;
        Ptr first = item('a', "a");
        // Releasing `a` removes the 40 fillers (enough to compact) and adds `c`,
        // while the list is still busy releasing.
        first->onRelease = [&core] {
            core.RemoveAll('f');
            core.Append(item('c', "c"));
        };
        core.Append(std::move(first));
        for (int i = 0; i < 40; ++i) core.Append(item('f', "f"));
        core.Append(item('z', "z"));
        if (insideWalk) {
            Core::Walk walk(core);
            walk.Next();
            walk.RemoveCurrent();
        } else {
            core.RemoveLast('a');
        }
        // Of the 42 entries, a and the 40 fillers are gone and z remains, with c appended behind
        // it by the callback.
        EXPECT_EQ(names(core), (Names{"z", "c"}));
        EXPECT_EQ(core.SlotCount(), 2u);
        EXPECT_FALSE(core.Contains('f'));
        // Lookup by key must still find z after its slot has moved.
        EXPECT_TRUE(core.RemoveLast('z'));
        EXPECT_EQ(names(core), Names{"c"});
    }
}

TEST(ListenerCore, CompactionKeepsOrderAndTheStacksOfEqualKeys) {
    Core core;
    core.Append(item('x', "x1"));
    core.Append(item('y', "y1"));
    core.Append(item('x', "x2"));
    for (int i = 0; i < 40; ++i) core.Append(item('f', "f"));
    core.Append(item('x', "x3"));
    // Three entries, 40 fillers and x3 make 44 slots.
    EXPECT_EQ(core.SlotCount(), 44u);

    for (int i = 0; i < 21; ++i) core.RemoveLast('f');
    // 23 of 44 are live, one more than half, so the holes stay for now.
    EXPECT_EQ(core.SlotCount(), 44u);
    core.RemoveLast('f');  // 22 of 44 live: at most half of 32 or more slots
    EXPECT_EQ(core.SlotCount(), 22u);
    // Removes the remaining fillers, leaving 4 live entries in 22 slots.
    for (int i = 0; i < 18; ++i) core.RemoveLast('f');
    EXPECT_EQ(core.SlotCount(), 22u) << "below 32 slots the holes stay";
    EXPECT_EQ(names(core), (Names{"x1", "y1", "x2", "x3"}));
    // Takes x3 and then x2. The links between equal keys must have been carried over to the new
    // slots, or the wrong entries would go.
    EXPECT_TRUE(core.RemoveLast('x'));
    EXPECT_TRUE(core.RemoveLast('x'));
    EXPECT_EQ(names(core), (Names{"x1", "y1"}));
    // Stacks on x1 after the removals, so the next RemoveLast has to take x4 and leave x1.
    core.Append(item('x', "x4"));
    EXPECT_TRUE(core.RemoveLast('x'));
    EXPECT_EQ(names(core), (Names{"x1", "y1"}));
}

TEST(ListenerCore, CompactionWaitsForTheWalks) {
    Core core;
    for (int i = 0; i < 40; ++i) core.Append(item('k', std::to_string(i)));
    Names seen;
    {
        Core::Walk walk(core);
        seen.push_back((*walk.Next())->name);
        for (int i = 0; i < 39; ++i) core.RemoveLast('k');  // all but the first, newest first
        // 1 live entry in 40 slots is far below half, but the walk still holds a position in them,
        // so closing the holes has to wait.
        EXPECT_EQ(core.SlotCount(), 40u);
        while (Ptr* entry = walk.Next()) seen.push_back((*entry)->name);
    }
    EXPECT_EQ(seen, Names{"0"});
    EXPECT_EQ(core.SlotCount(), 1u);
}

TEST(ListenerCore, ClearDuringAWalkEndsItAndKeepsLaterAdditions) {
    Core core;
    for (char k : {'a', 'b', 'c'}) core.Append(item(k, std::string(1, k)));
    Names seen;
    for (Core::Walk walk(core); Ptr* entry = walk.Next();) {
        seen.push_back((*entry)->name);
        core.Clear();
        // Appended after the walk began, so the walk ends without reaching it even though the list
        // is no longer empty.
        core.Append(item('d', "d"));
    }
    EXPECT_EQ(seen, Names{"a"});
    EXPECT_EQ(names(core), Names{"d"});
    // The three cleared slots are gone once the walk has ended; only d's remains.
    EXPECT_EQ(core.SlotCount(), 1u);
    EXPECT_FALSE(core.Contains('a'));
}

TEST(ListenerCore, ACopyHoldsTheLiveEntriesOnly) {
    Core core;
    for (char k : {'a', 'b', 'c'}) core.Append(item(k, std::string(1, k)));
    core.RemoveLast('b');
    Core copy = core;
    // The original still has three slots, one of them a hole, while the copy starts out compact.
    EXPECT_EQ(copy.SlotCount(), 2u);
    copy.RemoveLast('a');
    // Removing from the copy leaves the original's order and entries alone.
    EXPECT_EQ(names(core), (Names{"a", "c"}));
    EXPECT_EQ(names(copy), Names{"c"});
}

} // namespace
} // namespace Tech::Vesk
