/*
 * Checks that Equals looks at type as well as coordinates: a type derived from IPos matches, while
 * an unrelated struct with the same fields, or a string with the same text, does not.
 */
#include "client/core/IPos.h"

#include <gtest/gtest.h>

#include <string>

namespace Tech::Vesk::Client {
namespace {

struct NamedPos : IPos {
    using IPos::IPos;
};
struct LooksLikeAPos {
    int32_t x = 1;
    int32_t y = 2;
};

TEST(IPos, EqualityAndTextForm) {
    IPos a(1, 2);
    EXPECT_TRUE(a.Equals(IPos(1, 2)));
    EXPECT_FALSE(a.Equals(IPos(2, 1)));
    EXPECT_TRUE(a.Equals(NamedPos(1, 2)));
    EXPECT_FALSE(a.Equals(LooksLikeAPos{}));
    EXPECT_FALSE(a.Equals(std::string("Pos(x:1,y:2)")));
    EXPECT_EQ(IPos(3, -1).ToString(), "Pos(x:3,y:-1)");
    IRect r(1, 2, 3, 4);
    EXPECT_EQ(r.x + r.y + r.width + r.height, 10);
}

} // namespace
} // namespace Tech::Vesk::Client
