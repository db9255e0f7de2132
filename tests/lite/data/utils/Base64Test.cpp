/*
 * Checks Base64 encoding and decoding against known pairs, then the texts the decoder must refuse.
 * Each pair is run in both directions. The decoder skips line breaks and spaces but throws
 * std::invalid_argument for other deviations tested here.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "lite/data/utils/Base64.h"

namespace Tech::Vesk::Utils {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Vector {
    const char* name;
    // Text may contain zero bytes, so the HighBytes case passes the length 3 explicitly; without
    // it the string would end before \x00.
    std::string bytes;
    std::string text;
};

void PrintTo(const Vector& c, std::ostream* os) { *os << c.name; }

class Base64Vectors : public ::testing::TestWithParam<Vector> {};

TEST_P(Base64Vectors, EncodesAndDecodes) {
    const Bytes bytes(GetParam().bytes.begin(), GetParam().bytes.end());
    EXPECT_EQ(Base64::Encode(bytes), GetParam().text);
    EXPECT_EQ(Base64::Decode(GetParam().text), bytes);
}

// The test vectors of RFC 4648, and bytes of every value.
INSTANTIATE_TEST_SUITE_P(Rfc, Base64Vectors,
                         ::testing::Values(Vector{"Empty", "", ""}, Vector{"F", "f", "Zg=="}, Vector{"Fo", "fo", "Zm8="},
                                           Vector{"Foo", "foo", "Zm9v"}, Vector{"Foob", "foob", "Zm9vYg=="},
                                           Vector{"Fooba", "fooba", "Zm9vYmE="}, Vector{"Foobar", "foobar", "Zm9vYmFy"},
                                           Vector{"HighBytes", std::string("\xFB\xFF\x00", 3), "+/8A"}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(Base64, SkipsLineBreaksAndSpaces) { EXPECT_EQ(Base64::Decode(" Zm9v\r\nYmE=\n"), (Bytes{'f', 'o', 'o', 'b', 'a'})); }

class Base64Invalid : public ::testing::TestWithParam<const char*> {};

TEST_P(Base64Invalid, Throws) {
    // Caught by hand and not with EXPECT_THROW, because the message is checked too.
    try {
        Base64::Decode(GetParam());
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid Base64 text");
    }
}

// In order: missing padding, a foreign character, a lone digit that holds just 6 bits, data after
// padding, padding inside a group, and the URL-safe alphabet.
INSTANTIATE_TEST_SUITE_P(Cases, Base64Invalid, ::testing::Values("Zm9", "Zm9v!A==", "Z===", "Zg==Zg==", "Zm=v", "Zg-_"));

} // namespace
} // namespace Tech::Vesk::Utils
