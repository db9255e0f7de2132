/*
 * Pins down how ScalableList keeps unique entries in slots. Removing an entry empties its slot, so
 * Count gives the live entries while BufferSize also includes the holes. Walks pass over holes,
 * and large storage that is at least half empty is compacted, but not while a walk is open. Much
 * of the file changes the list from inside a walk, because that is where slots, count and walk
 * position could drift apart.
 */
#include "lite/core/ScalableList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/LogCapture.h"

namespace Tech::Vesk::Sys::Samples {
struct Item {
    int key = 0;
};
} // namespace Tech::Vesk::Sys::Samples

namespace Tech::Vesk::Sys {
namespace {

using Logger::VeskLogType;
using Samples::Item;
using Testing::LogCapture;
using Ptr = std::shared_ptr<Item>;
using List = ScalableList<Ptr>;

// Keys equal positions, from 0 to n-1, so the expected key lists below can be read as indices into
// items.
std::vector<Ptr> makeItems(int n) {
    std::vector<Ptr> items;
    for (int i = 0; i < n; ++i) items.push_back(std::make_shared<Item>(Item{i}));
    return items;
}

std::vector<int> keys(const List& list) {
    std::vector<int> out;
    for (const Ptr& p : list) out.push_back(p->key);
    return out;
}

// Takes the enumerator by reference and goes on from where the caller stopped. Afterwards the walk
// is used up but not disposed, which matters to the compaction test.
std::vector<int> rest(ScalableListEnumerator<Ptr>& walk) {
    std::vector<int> out;
    while (walk.MoveNext()) out.push_back(walk.Current()->key);
    return out;
}

TEST(ScalableList, AddKeepsOneEntryPerItemAndIgnoresNone) {
    auto items = makeItems(2);
    List list;
    list.Add(items[0]);
    list.Add(items[0]);
    list.Add(nullptr);
    list.Add(items[1]);
    EXPECT_EQ(list.Count(), 2);
    // Neither the duplicate nor the null pointer took up a slot.
    EXPECT_EQ(list.BufferSize(), 2u);
    EXPECT_TRUE(list.Has(items[0]));
    EXPECT_FALSE(list.Has(nullptr));
    EXPECT_FALSE(list.Has(std::make_shared<Item>(Item{0}))); // identity, not value
    EXPECT_EQ(keys(list), (std::vector<int>{0, 1}));

    List copy = list; // storage of its own
    copy.Remove(items[0]);
    EXPECT_TRUE(list.Has(items[0]));
    EXPECT_EQ(list.Count(), 2);
}

TEST(ScalableList, RemoveLeavesAHoleAndIgnoresAbsentItems) {
    auto items = makeItems(3);
    List list;
    for (auto& p : items) list.Add(p);
    // This item has key 0 like items[0] but is another object, so nothing is removed.
    list.Remove(std::make_shared<Item>());
    list.Remove(nullptr);
    EXPECT_EQ(list.Count(), 3);

    list.Remove(items[1]);
    EXPECT_EQ(list.Count(), 2);
    // Three slots for two live entries: the middle one stays behind as a hole, since storage this
    // small is not compacted.
    EXPECT_EQ(list.BufferSize(), 3u);
    EXPECT_FALSE(list.Has(items[1]));
    EXPECT_EQ(keys(list), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.Dump(), QualifiedName(typeid(List)) + "(Count=2,Buffer=3)");
    EXPECT_TRUE(list.Dump().starts_with("Tech.Vesk.Sys.ScalableList<"));
}

TEST(ScalableList, CompactsOnlyLargeMostlyEmptyStorage) {
    struct Case {
        int length;
        int removals;
        size_t bufferAfter;
    };
    // The cases sit on both sides of two limits. With 31 slots nothing is compacted even when one
    // entry is left. From 32 slots on, compaction comes once half are empty: 15 removals of 32
    // keep 32 slots, the 16th brings them down to 16, and 40 slots behave the same at 19 and 20.
    const Case cases[] = {{31, 30, 31}, {32, 15, 32}, {32, 16, 16}, {40, 19, 40}, {40, 20, 20}};
    for (const auto& c : cases) {
        auto items = makeItems(c.length);
        List list;
        for (auto& p : items) list.Add(p);
        for (int i = 0; i < c.removals; ++i) list.Remove(items[i]);
        EXPECT_EQ(list.BufferSize(), c.bufferAfter) << c.length << "/" << c.removals;
        EXPECT_EQ(list.Count(), c.length - c.removals);
        // Entries are removed from the front, so the first surviving key equals the number of
        // removals.
        EXPECT_EQ(keys(list).front(), c.removals);
    }
}

// Removal during a walk never lets the walk reach the removed entry, however
// many removals follow (the entries' objects may already be gone): the
// storage is compacted only once the walk has ended.
TEST(ScalableList, CompactionWaitsForTheWalkAndTheWalkSkipsEveryRemovedEntry) {
    auto items = makeItems(40);
    List list;
    for (auto& p : items) list.Add(p);

    auto walk = list.GetEnumerator();
    ASSERT_TRUE(walk.MoveNext());
    EXPECT_EQ(walk.Current()->key, 0);
    // This also removes items[0], the entry the walk is standing on.
    for (int i = 0; i < 21; ++i) list.Remove(items[i]);  // past the half: 19 of 40 live
    // With no walk open, 40 slots would have been compacted by now. Moving entries here would
    // shift them under the walk's position.
    EXPECT_EQ(list.BufferSize(), 40u);
    EXPECT_EQ(list.Count(), 19);

    std::vector<int> want;
    for (int k = 21; k < 40; ++k) want.push_back(k);
    EXPECT_EQ(rest(walk), want);
    // Dispose closes the walk explicitly. After it the delayed compaction must have happened,
    // leaving 19 slots for 19 entries.
    walk.Dispose();
    EXPECT_EQ(list.BufferSize(), 19u);
    EXPECT_EQ(keys(list), want);
}

TEST(ScalableList, WalkSkipsEntriesRemovedAheadAndMissesEntriesAddedBehind) {
    auto items = makeItems(4);
    List list;
    for (int i = 0; i < 3; ++i) list.Add(items[i]);

    std::vector<int> visited;
    for (const Ptr& p : list) {
        visited.push_back(p->key);
        if (p->key == 0) {
            list.Remove(items[1]); // the entry visited next
            list.Add(items[3]);
        }
    }
    // Key 1 was removed before its turn and is passed over. Key 3 was added during the walk, so
    // only a later walk sees it.
    EXPECT_EQ(visited, (std::vector<int>{0, 2}));
    EXPECT_EQ(keys(list), (std::vector<int>{0, 2, 3}));
}

TEST(ScalableList, ClearEndsARunningWalk) {
    auto items = makeItems(3);
    List list;
    for (auto& p : items) list.Add(p);

    std::vector<int> visited;
    for (const Ptr& p : list) {
        visited.push_back(p->key);
        // Clearing inside the body must stop the walk after its first entry, although two more
        // were waiting.
        list.Clear();
    }
    EXPECT_EQ(visited, std::vector<int>{0});
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.BufferSize(), 0u);
    list.Add(items[2]);
    EXPECT_EQ(keys(list), std::vector<int>{2});
}

TEST(ScalableList, WalkEndedByClearStaysEndedWhenEntriesAreAddedAgain) {
    auto items = makeItems(5);
    List list;
    for (int i = 0; i < 3; ++i) list.Add(items[i]);

    std::vector<int> visited;
    for (const Ptr& p : list) {
        visited.push_back(p->key);
        if (p->key == 0) {
            // A walk that merely compared its index with the current size would go on to key 4
            // after this. The walk has to remember that it was ended by Clear.
            list.Clear();
            list.Add(items[3]);
            list.Add(items[4]); // would sit at index 1, where the walk goes on
        }
    }
    EXPECT_EQ(visited, std::vector<int>{0});
    EXPECT_EQ(keys(list), (std::vector<int>{3, 4}));
    EXPECT_EQ(list.Count(), 2);
}

TEST(ScalableListEnumerator, ResetWalksAgainAndDisposeEnds) {
    auto items = makeItems(2);
    List list;
    for (auto& p : items) list.Add(p);
    auto walk = list.GetEnumerator();
    EXPECT_EQ(rest(walk), (std::vector<int>{0, 1}));
    // Once the walk has run past the end, Current is null rather than the last entry.
    EXPECT_EQ(walk.Current(), nullptr);
    // Reset goes back to before the first entry, so MoveNext is needed before Current is valid
    // again.
    walk.Reset();
    ASSERT_TRUE(walk.MoveNext());
    EXPECT_EQ(walk.Current(), items[0]);
    walk.Dispose();
    EXPECT_EQ(walk.Current(), nullptr);
    EXPECT_FALSE(walk.MoveNext());
}

TEST(ScalableList, NegativeCountIsRepairedByEmptyingTheList) {
    LogCapture capture;
    auto items = makeItems(2);
    List list;
    for (auto& p : items) list.Add(p);
    // Forces a count that disagrees with the two stored entries. The Remove below then takes it
    // from 0 to -1, which the list notices: it logs one Error and empties itself.
    list.SetCount(0);
    list.Remove(items[0]);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.BufferSize(), 0u);
    // items[1] was never removed by the test; the repair dropped it along with the rest.
    EXPECT_FALSE(list.Has(items[1]));
    auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, VeskLogType::Error);
    EXPECT_EQ(records[0].message, ShortName(typeid(List)) + ".Count value error: -1");
    EXPECT_TRUE(records[0].message.starts_with("ScalableList<"));
}

// Handlers that count as the same when they serve the same key.
struct SameKey {
    bool operator()(const Ptr& a, const Ptr& b) const { return a->key == b->key; }
};
// Has to agree with SameKey: items with equal keys must give equal hashes, or a hash lookup could
// miss an entry that counts as the same.
struct KeyHash {
    size_t operator()(const Ptr& p) const { return std::hash<int>{}(p->key); }
};

TEST(ScalableList, CustomEqualityDecidesDuplicatesAndRemoval) {
    ScalableList<Ptr, KeyHash, SameKey> list;
    auto first = std::make_shared<Item>(Item{7});
    list.Add(first);
    list.Add(std::make_shared<Item>(Item{7}));
    list.Add(std::make_shared<Item>(Item{8}));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.Has(std::make_shared<Item>(Item{8})));

    // A different object with key 7 removes first, since equality goes by key here and not by
    // identity.
    list.Remove(std::make_shared<Item>(Item{7}));
    EXPECT_FALSE(list.Has(first));
    list.Remove(std::make_shared<Item>(Item{8}));
    EXPECT_EQ(list.Count(), 0);
    // Both slots are holes now, and two slots are too few to be compacted.
    EXPECT_EQ(list.BufferSize(), 2u);
}

TEST(ScalableList, AWalkHoldsItsCurrentEntryWhileTheBodyChangesTheList) {
    auto items = makeItems(2);
    List list;
    list.Add(items[0]);
    list.Add(items[1]);
    std::vector<int> visited;
    for (const Ptr& p : list) {
        if (p->key == 0) {
            list.Remove(items[0]);
            items[0].reset();  // the walk's copy keeps the entry alive
            // A hundred additions give the storage reason to grow and move while the body still
            // holds p. The list and items have both let go of the entry by now, so p->key below is
            // valid only through the walk's own copy.
            for (auto& more : makeItems(100)) list.Add(more);
        }
        visited.push_back(p->key);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1}));
    // Two entries, less one removed, plus the hundred added during the walk, none of which it
    // visited.
    EXPECT_EQ(list.Count(), 101);
}

} // namespace
} // namespace Tech::Vesk::Sys
