/*
 * Exercises OrderedTextMap from two sides: lookup by text, and iteration in the order keys were
 * added. The int tests read the map through valueOf, which goes by Find, and keysOf, which goes by
 * iteration, so a lookup that disagrees with the stored sequence shows up. The last test uses a
 * move-only value, which proves that entries can leave the map without being copied.
 */
#include "lite/core/OrderedTextMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk {
namespace {

// The value of `key`, or -1 when it is absent.
int valueOf(const OrderedTextMap<int>& map, std::string_view key) {
    // Find gives a null pointer for an absent key. -1 can stand for that here because the values
    // these tests store are never negative.
    const int* value = map.Find(key);
    return value ? *value : -1;
}

std::string numbered(const char* prefix, int i) {
    std::string text = prefix;
    text += std::to_string(i);
    return text;
}

std::vector<std::string> keysOf(const OrderedTextMap<int>& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

TEST(OrderedTextMap, FindsWhatWasAddedAndNothingElse) {
    OrderedTextMap<int> map;
    EXPECT_EQ(map.Find("Hit"), nullptr);
    auto [hit, added] = map.Emplace("Hit", 3);
    EXPECT_TRUE(added);
    // Emplace hands back a pointer to the stored value. It is compared before the next Emplace, so
    // the test does not depend on that pointer surviving growth.
    EXPECT_EQ(hit, map.Find("Hit"));
    map.Emplace("Tick", 4);
    EXPECT_EQ(valueOf(map, "Hit"), 3);
    EXPECT_EQ(valueOf(map, std::string("Tick")), 4);
    // Near misses of the stored keys: empty, one letter short, one letter long, other case, and
    // same length as "Tick". A match must be exact.
    for (std::string_view absent : {"", "Hi", "Hitt", "hit", "Tock"}) EXPECT_EQ(map.Find(absent), nullptr) << absent;
    EXPECT_EQ(map.size(), 2u);
}

TEST(OrderedTextMap, EmplaceKeepsThePresentValue) {
    OrderedTextMap<int> map;
    map.Emplace("Hit", 3);
    auto [value, added] = map.Emplace("Hit", 9);
    EXPECT_FALSE(added);
    EXPECT_EQ(value, map.Find("Hit"));
    EXPECT_EQ(valueOf(map, "Hit"), 3);
    EXPECT_EQ(map.size(), 1u);
}

// Thousands of keys: the index grows many times and probes past collisions
// of its slots; every key still finds its own value, in the order added.
TEST(OrderedTextMap, ManyKeysKeepTheirValuesAndTheirOrder) {
    OrderedTextMap<int> map;
    std::vector<std::string> keys;
    for (int i = 0; i < 5000; ++i) {
        keys.push_back(numbered("name", i));
        map.Emplace(keys.back(), i);
    }
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(valueOf(map, keys[i]), i) << keys[i];
    // One past the last key added, and it shares its first letters with many present ones.
    EXPECT_EQ(map.Find("name5000"), nullptr);
    EXPECT_EQ(keysOf(map), keys);
}

TEST(OrderedTextMap, EraseClosesTheGapAndKeepsTheRestFindable) {
    OrderedTextMap<int> map;
    for (int i = 0; i < 40; ++i) map.Emplace(numbered("k", i), i);
    // The keys run from k0 to k39, so k40 was never there and Erase reports false.
    EXPECT_FALSE(map.Erase("k40"));
    EXPECT_TRUE(map.Erase("k7"));
    EXPECT_FALSE(map.Erase("k7"));
    EXPECT_EQ(map.Find("k7"), nullptr);
    EXPECT_EQ(map.size(), 39u);
    for (int i = 0; i < 40; ++i) {
        if (i == 7) continue;
        EXPECT_EQ(valueOf(map, numbered("k", i)), i) << i;
    }
    // Positions match the numbers until k7 goes; then k8 moves from position 8 to 7.
    EXPECT_EQ(keysOf(map)[7], "k8");
    // A key added again is a new entry at the end and does not get its old place back.
    map.Emplace("k7", 70);
    EXPECT_EQ(keysOf(map).back(), "k7");
}

TEST(OrderedTextMap, ClearAndTakeAllEmptyTheMap) {
    OrderedTextMap<std::unique_ptr<int>> map;
    map.Emplace("a", std::make_unique<int>(1));
    map.Emplace("b", std::make_unique<int>(2));
    const std::unique_ptr<int>* b = map.Find("b");
    ASSERT_NE(b, nullptr);
    // The address of the int itself is noted, since b points into the map's storage and must not
    // be used after TakeAll.
    const int* bValue = b->get();
    auto taken = map.TakeAll();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].key, "a");
    EXPECT_EQ(taken[1].value.get(), bValue);  // handed over, not copied
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.Find("a"), nullptr);
    // TakeAll leaves a map that still accepts and finds new keys.
    map.Emplace("c", std::make_unique<int>(3));
    EXPECT_NE(map.Find("c"), nullptr);
    map.Clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.Find("c"), nullptr);
}

} // namespace
} // namespace Tech::Vesk
