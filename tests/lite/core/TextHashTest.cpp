#include "lite/core/TextHash.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unordered_set>

namespace Tech::Vesk {
namespace {

// Every byte of a text counts, at every length up to past two words: texts
// that differ in any one byte hash apart, and equal texts hash alike.
TEST(TextHash, EveryByteOfEveryLengthCounts) {
    const TextHash hash;
    for (std::size_t length = 0; length <= 24; ++length) {
        const std::string base(length, 'a');
        EXPECT_EQ(hash(base), hash(std::string_view(std::string(base))));
        std::unordered_set<std::size_t> seen{hash(base)};
        for (std::size_t at = 0; at < length; ++at) {
            std::string changed = base;
            changed[at] = 'b';
            EXPECT_TRUE(seen.insert(hash(changed)).second) << "length " << length << ", byte " << at;
        }
    }
}

TEST(TextHash, TextsOfDifferentLengthsHashApart) {
    const TextHash hash;
    std::unordered_set<std::size_t> seen;
    for (std::size_t length = 0; length <= 64; ++length)
        EXPECT_TRUE(seen.insert(hash(std::string(length, '\0'))).second) << "length " << length;
}

} // namespace
} // namespace Tech::Vesk
