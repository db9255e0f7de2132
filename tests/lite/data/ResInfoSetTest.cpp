/*
 * Checks an ordered set of resource entries keyed by name: adding and replacing, lookups, removal,
 * and JSON in both directions. entry() builds the inputs and namesOf() flattens a list into
 * "name=id" strings, so a single comparison covers content and order together. Where error
 * messages are expected, the LogCapture is created before the set, because the set's constructor
 * can already log. The parameterized suite feeds texts to that constructor and compares the
 * entries kept with the errors logged.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/data/ResInfoSet.h"

namespace Tech::Vesk::Data {
namespace {

using Logger::VeskLogType;
using nlohmann::json;
using Strings = std::vector<std::string>;
using Testing::LogCapture;

std::shared_ptr<ResInfo> entry(const std::string& name, const std::string& id, Strings tags = {}) {
    auto res = std::make_shared<ResInfo>();
    res->Name = name;
    res->Id = id;
    res->AddTag(tags);
    return res;
}

Strings namesOf(const std::vector<std::shared_ptr<ResInfo>>& list) {
    Strings names;
    for (const auto& res : list) names.push_back(res->Name.value_or("<none>") + "=" + res->Id.value_or(""));
    return names;
}

TEST(ResInfoSet, ReplacingAnEntryKeepsItsPlace) {
    ResInfoSet set;
    set.Add(entry("a", "1"));
    set.Add(entry("b", "2"));
    // The name "a" is already taken, so this replaces the entry in the first slot instead of
    // appending: the order stays a, b, and a now carries id 3.
    set.Add(entry("a", "3"));
    // A null pointer adds nothing, so the count below stays at 2.
    set.Add(std::shared_ptr<ResInfo>());
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(namesOf(set.AllRes()), (Strings{"a=3", "b=2"}));
    EXPECT_EQ(set.Get("a")->Id, "3");
    EXPECT_EQ(set.Get("c"), nullptr);
    ASSERT_EQ(set.ResMap().size(), 2u);
    EXPECT_EQ(set.ResMap()[1].first, "b");
}

TEST(ResInfoSet, AnEntryWithoutNameIsRefused) {
    LogCapture log;
    // A missing name key reads as empty text, hence "name":"" in the logged entry. A ResInfo whose
    // Name was not set at all logs null, as the next test shows.
    ResInfoSet set(R"([{"id":"x","crc":1}])");
    set.Add(entry("", "y"));
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (Strings{"ResInfo's name is empty : \n {\"crc\":1,\"id\":\"x\",\"name\":\"\",\"size\":0,\"time\":0}",
                       "ResInfo's name is empty : \n {\"crc\":0,\"id\":\"y\",\"name\":\"\",\"size\":0,\"time\":0}"}));
}

TEST(ResInfoSet, AnUnnamedEntryWithBytesThatAreNotUtf8IsRefusedWithoutThrowing) {
    LogCapture log;
    auto res = std::make_shared<ResInfo>();
    // The byte 0xFF cannot occur in UTF-8, and nlohmann's default dump() throws on it. The log
    // message must therefore carry the replacement character (EF BF BD), or the refusal itself
    // would throw.
    res->Id = "\xFF";
    ResInfoSet set;
    EXPECT_NO_THROW(set.Add(res));
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(log.messages(VeskLogType::Error),
              Strings{"ResInfo's name is empty : \n {\"crc\":0,\"id\":\"\xEF\xBF\xBD\",\"name\":null,\"size\":0,\"time\":0}"});
}

TEST(ResInfoSet, ADeeplyNestedManifestIsRefusedWithItsText) {
    // Both sides have 80,001 brackets, so the text is well formed and its depth is the sole reason
    // for refusing it.
    const std::string text = "[" + std::string(80'000, '[') + std::string(80'001, ']');
    LogCapture log;
    const ResInfoSet set(text);
    EXPECT_EQ(set.Count(), 0);
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "Bad resources info data : " + text);
    EXPECT_EQ(records[0].exceptionMessage, "JSON text nested deeper than 128 levels");
}

struct TextCase {
    const char* name;
    std::string text;
    Strings entries;
    Strings errors;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ResInfoSetAddText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResInfoSetAddText, ReadsAnArrayOrOneObject) {
    LogCapture log;
    const ResInfoSet set(GetParam().text);
    EXPECT_EQ(namesOf(set.AllRes()), GetParam().entries);
    EXPECT_EQ(log.messages(VeskLogType::Error), GetParam().errors);
}

// Whitespace around an array is accepted, and empty text yields no entries and no error. The line
// form "id:1" is refused here, although a single ResInfo can read it. "[3]" logs twice: the
// element is not an object, and the blank entry that results has no name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResInfoSetAddText,
    ::testing::Values(
        TextCase{"Array", " [{\"name\":\"a\",\"id\":\"1\"},{\"name\":\"b\",\"id\":\"2\"}]\n", {"a=1", "b=2"}, {}},
        TextCase{"EmptyArray", "[]", {}, {}},
        TextCase{"OneObject", "{\"name\":\"o\",\"id\":\"9\"}", {"o=9"}, {}},
        TextCase{"Empty", "", {}, {}},
        TextCase{"TextForm", "id:1\nname:a", {}, {"Bad resources info data : id:1\nname:a"}},
        TextCase{"BrokenArray", "[{]", {}, {"Bad resources info data : [{]"}},
        TextCase{"ArrayOfNonObjects", "[3]", {},
                 {"Bad ResInfo json data : 3", "ResInfo's name is empty : \n {\"crc\":0,\"id\":null,\"name\":null,\"size\":0,\"time\":0}"}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ResInfoSet, LooksUpByIdTagAndName) {
    LogCapture log;
    const ResInfoSet set(std::vector{entry("a", "same", {"ui"}), entry("b", "same", {"boot", "ui"}), entry("c", "other", {"sfx"}),
                                     entry("d", "x")});
    EXPECT_EQ(set.GetById("same")->Name, "a");
    EXPECT_EQ(set.GetById("none"), nullptr);
    // The result follows the order of the set, not of the requested tags, and b appears once
    // although it matches both "ui" and "boot".
    EXPECT_EQ(namesOf(set.FindWithTag(Strings{"sfx", "ui", "boot"})), (Strings{"a=same", "b=same", "c=other"}));
    EXPECT_TRUE(set.FindWithTag(Strings{}).empty());
    // Here the requested names set the order: "c" is asked for twice and returned twice, while the
    // unknown "zz" is skipped and logged.
    EXPECT_EQ(namesOf(set.FindWithName(Strings{"c", "zz", "a", "c"})), (Strings{"c=other", "a=same", "c=other"}));
    EXPECT_EQ(log.messages(VeskLogType::Error), Strings{"Cannot find ResInfo : zz"});
}

TEST(ResInfoSet, RemovesByNameAndByTag) {
    ResInfoSet set(std::vector{entry("a", "1", {"x"}), entry("b", "2"), entry("c", "3", {"y", "x"}), entry("d", "4")});
    set.Remove("b");
    set.Remove("missing");
    EXPECT_EQ(namesOf(set.AllRes()), (Strings{"a=1", "c=3", "d=4"}));
    // One matching tag is enough, so c goes too although it also carries "y".
    set.RemoveWithTag(Strings{"x"});
    EXPECT_EQ(namesOf(set.AllRes()), (Strings{"d=4"}));
    // The old "a" is gone, so this counts as a new entry and lands at the end. The lookup of "d"
    // below then shows that names still lead to the right entry after d moved from the fourth
    // place to the first.
    set.Add(entry("a", "5"));
    EXPECT_EQ(namesOf(set.AllRes()), (Strings{"d=4", "a=5"}));
    EXPECT_EQ(set.Get("d")->Id, "4");
}

TEST(ResInfoSet, JsonArrayRoundTrip) {
    const ResInfoSet set(std::vector{entry("b", "2", {"t"}), entry("a", "1")});
    // Comparing json values ignores the order of keys but not of array elements, so b must come
    // before a, as added. The entry without tags has no "tags" key.
    EXPECT_EQ(set.ToJson(), json::parse(R"([{"id":"2","name":"b","crc":0,"size":0,"time":0,"tags":["t"]},
                                            {"id":"1","name":"a","crc":0,"size":0,"time":0}])"));
    const ResInfoSet back(set.ToString());
    EXPECT_EQ(back.ToJson(), set.ToJson());
    EXPECT_EQ(ResInfoSet().ToString(), "[]");
}

} // namespace
} // namespace Tech::Vesk::Data
