/*
 * Checks how a caught exception is turned into a description with type names, message, stack text
 * and an optional inner exception. The helper caught throws and hands back the exception_ptr,
 * which keeps the exception alive after its catch block has ended. Inner exceptions are described
 * by a further call, one level at a time.
 */
#include "lite/core/Exception.h"

#include <gtest/gtest.h>

namespace Tech::Vesk {
namespace {

// Returns null if the thrower does not throw.
std::exception_ptr caught(auto&& thrower) {
    try {
        thrower();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(Exception, VeskExceptionCarriesMessageTypeAndStack) {
    auto ex = caught([] { throw VeskException("broken"); });
    auto info = DescribeException(ex);
    EXPECT_EQ(info.typeName, "Tech.Vesk.VeskException");
    EXPECT_EQ(info.shortTypeName, "VeskException");
    EXPECT_EQ(info.message, "broken");
    ASSERT_FALSE(info.stackText.empty());
    // rfind with position 0 matches only at the start, so this means the stack text begins with
    // "at ".
    EXPECT_EQ(info.stackText.rfind("at ", 0), 0u);
    EXPECT_FALSE(info.inner);
}

TEST(Exception, NestedExceptionsAreInnerExceptions) {
    auto ex = caught([] {
        try {
            throw std::out_of_range("inner");
        } catch (...) {
            // Has to run inside the catch block, since it stores the exception being handled as
            // the nested one.
            std::throw_with_nested(VeskException("outer"));
        }
    });
    auto outer = DescribeException(ex);
    EXPECT_EQ(outer.shortTypeName, "VeskException");
    EXPECT_EQ(outer.message, "outer");
    ASSERT_TRUE(outer.inner);
    auto inner = DescribeException(outer.inner);
    EXPECT_EQ(inner.shortTypeName, "out_of_range");
    EXPECT_EQ(inner.message, "inner");
    EXPECT_TRUE(inner.stackText.empty());
}

TEST(Exception, NonStandardExceptionsHaveTypeButNoMessage) {
    // An int has no what(), so only its type can be reported.
    auto info = DescribeException(caught([] { throw 42; }));
    EXPECT_EQ(info.shortTypeName, "int");
    EXPECT_EQ(info.message, "");
    EXPECT_EQ(ExceptionMessage(caught([] { throw std::runtime_error("m"); })), "m");
    EXPECT_EQ(ExceptionMessage(nullptr), "");
}

} // namespace
} // namespace Tech::Vesk
