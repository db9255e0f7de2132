/*
 * Checks JSON reading and writing with a limit on nesting depth. Parse throws JsonDepthError
 * beyond the bound and the library's parse_error for malformed text, while TryParse turns both
 * into an empty optional. Dump matches the library's output within the bound and shortens what
 * lies deeper. The helpers build deep input as text or as a tree.
 */
#include <gtest/gtest.h>

#include <string>

#include "lite/data/utils/BoundedJson.h"

namespace Tech::Vesk::Utils {
namespace {

using nlohmann::json;

std::string nested(int levels, std::string_view inner = "1") {
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(inner) +
           std::string(static_cast<std::size_t>(levels), ']');
}

/// An array nested `levels` deep, built in place: copying a deep tree would
/// recurse as deeply as the tree.
json deepArray(int levels) {
    json root = json::array();
    json* inner = &root;
    // Counting starts at 1 because the root is already the first level: deepArray(3) gives
    // [[[1]]].
    for (int i = 1; i < levels; ++i) inner = &inner->emplace_back(json::array());
    inner->push_back(1);
    return root;
}

TEST(BoundedJson, ParsesUpToTheBoundAndRefusesDeeperText) {
    EXPECT_EQ(BoundedJson::Parse(nested(3), 3), json::parse(nested(3)));
    // Objects and arrays count alike, so this text has three levels and just fits.
    EXPECT_EQ(BoundedJson::Parse(R"({"a":{"b":[]}})", 3), json::parse(R"({"a":{"b":[]}})"));
    // A bare number opens no level and passes even with a bound of 0.
    EXPECT_EQ(BoundedJson::Parse(" 7 ", 0), json(7));
    try {
        BoundedJson::Parse(nested(4), 3);
        FAIL() << "no exception";
    } catch (const JsonDepthError& e) {
        EXPECT_STREQ(e.what(), "JSON text nested deeper than 3 levels");
    }
    EXPECT_THROW(BoundedJson::Parse(R"({"a":{"b":{"c":{}}}})", 3), JsonDepthError);
    EXPECT_EQ(BoundedJson::Parse(nested(BoundedJson::MAX_DEPTH)), json::parse(nested(BoundedJson::MAX_DEPTH)));
    EXPECT_THROW(BoundedJson::Parse(nested(BoundedJson::MAX_DEPTH + 1)), JsonDepthError);
}

TEST(BoundedJson, RefusesVeryDeepTextWithoutExhaustingTheStack) {
    const std::string text = nested(1'000'000);
    EXPECT_THROW(BoundedJson::Parse(text), JsonDepthError);
    EXPECT_EQ(BoundedJson::TryParse(text), std::nullopt);
}

TEST(BoundedJson, MalformedTextThrowsTheParseErrorAndTryParseGivesNone) {
    EXPECT_THROW(BoundedJson::Parse("[1,"), json::parse_error);
    EXPECT_THROW(BoundedJson::Parse(""), json::parse_error);
    EXPECT_THROW(BoundedJson::Parse("[\"\xFF\"]"), json::parse_error) << "strings must be UTF-8";
    EXPECT_EQ(BoundedJson::TryParse("{"), std::nullopt);
    EXPECT_EQ(BoundedJson::TryParse("[true]"), json::parse("[true]"));
}

class BoundedJsonDump : public ::testing::TestWithParam<const char*> {};

TEST_P(BoundedJsonDump, WritesWhatDumpWritesWithinTheBound) {
    const json node = json::parse(GetParam());
    EXPECT_EQ(BoundedJson::Dump(node), node.dump());
}

// The cases cover escapes, empty containers, sorted keys and the largest unsigned 64-bit number.
INSTANTIATE_TEST_SUITE_P(Cases, BoundedJsonDump,
                         ::testing::Values("null", "-1.5e300", "\"a\\\"b\\n\\u0001\xC3\xA9\"", "[]", "{}", "[[],{},[1,[2,[3]]]]",
                                           R"({"z":1,"a":{"k\"ey":[true,false,null]},"m":"x"})", "18446744073709551615"));

TEST(BoundedJson, DumpShortensWhatLiesBelowTheBound) {
    const json node = json::parse(R"({"a":[1,[2,[3]],{"b":{}}],"c":{"d":[4]}})");
    // The root is level 1 and the array under "a" level 2, so the containers inside that array
    // would be level 3 and shrink to [...] or {...}. The array under "d" shrinks likewise, while
    // the plain 1 is written.
    EXPECT_EQ(BoundedJson::Dump(node, 2), R"({"a":[1,[...],{...}],"c":{"d":[...]}})");
    EXPECT_EQ(BoundedJson::Dump(node, 0), "{...}");
    // An empty container has nothing to leave out, so it is written as it is even at bound 0.
    EXPECT_EQ(BoundedJson::Dump(json::array(), 0), "[]");
    // Of the 130 levels, 128 are written, and "[...]" stands for the 129th with its content.
    EXPECT_EQ(BoundedJson::Dump(deepArray(BoundedJson::MAX_DEPTH + 2)),
              std::string(BoundedJson::MAX_DEPTH, '[') + "[...]" + std::string(BoundedJson::MAX_DEPTH, ']'));
    // A tree far deeper than any stack could walk is still written.
    EXPECT_EQ(BoundedJson::Dump(deepArray(200'000), 1), "[[...]]");
}

TEST(BoundedJson, DumpShowsInvalidUtf8AsTheReplacementCharacter) {
    // nlohmann reads a list of pairs that start with a string as an object, so this is one key
    // with one value, both holding invalid UTF-8.
    const json node = {{"n\xFF", "a\xC3"}};
    EXPECT_THROW(static_cast<void>(node.dump()), json::type_error);
    EXPECT_EQ(BoundedJson::Dump(node), "{\"n\xEF\xBF\xBD\":\"a\xEF\xBF\xBD\"}");
}

} // namespace
} // namespace Tech::Vesk::Utils
