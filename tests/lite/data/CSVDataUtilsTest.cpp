/*
 * Checks how CSV lines become typed records keyed by an id. MakeScriptData matches header names to
 * the fields registered for a type, creates a record for each data line, fills it through
 * getCSVValue and stores it under the value of the id column. Registration therefore has to happen
 * before the calls, which the static objects below ensure. Problems with a line or column are
 * logged and the rest of the table is still mapped, while a missing or unsuitable type stops the
 * call.
 */
#include "lite/data/CSVDataUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/LogCapture.h"

namespace Tech::Vesk::Client::Utils::Samples {

// The defaults are deliberately unlike zero or empty text, so a test can tell a field that was
// never written from one that received a zero value.
struct Item {
    std::int32_t id = -1;
    std::string name = "unnamed";
    float weight = -1;
    double price = -1;
    std::int64_t stock = 5; // not a supported cell type: receives its zero value
};

// The constructor taking an int suppresses the implicit default constructor, so no record can be
// created from this type alone.
struct NoDefault {
    explicit NoDefault(int) {}
    std::int32_t id = 0;
};

// Runs during static initialisation, before any test starts. The strings are the column names a
// CSV header must use, and they are matched to the members given beside them.
static const auto itemType = Reflection::TypeRegistry::Register<Item>()
                                 .Field("id", &Item::id)
                                 .Field("name", &Item::name)
                                 .Field("weight", &Item::weight)
                                 .Field("price", &Item::price)
                                 .Field("stock", &Item::stock);
static const auto noDefaultType = Reflection::TypeRegistry::Register<NoDefault>().Field("id", &NoDefault::id);

namespace {

using Data::CSVData;
using Logger::VeskLogType;
using Testing::LogCapture;

const Reflection::TypeDescriptor* itemDesc() { return &Reflection::TypeOf<Item>(); }
// The type name as log messages spell it, with dots between the namespaces.
const std::string kItemName = "Tech.Vesk.Client.Utils.Samples.Item";

// Gives null for an absent id. The cast is unchecked, so it fits only maps built with itemDesc().
std::shared_ptr<Item> at(const ScriptDataMap& map, ScriptId id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : std::static_pointer_cast<Item>(it->second);
}

TEST(CSVDataUtils, MapsEveryDataLineToARecord) {
    LogCapture log;
    CSVData table("id,name,weight,price,stock\n1,Sword,2.5,10.25,99\n2,\"Shield, round\",4,3.5,1", 1, 0);
    // The arguments after the type are the column that holds the id and the type the id is read
    // as.
    auto map = CSVDataUtils::MakeScriptData(table, itemDesc(), 0, typeid(std::int32_t));
    ASSERT_TRUE(map.has_value());
    ASSERT_EQ(map->size(), 2u);
    auto sword = at(*map, ScriptId(std::int32_t{1}));
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->id, 1);
    EXPECT_EQ(sword->name, "Sword");
    EXPECT_EQ(sword->weight, 2.5f);
    EXPECT_EQ(sword->price, 10.25);
    // The cell says 99 and the default is 5, but the unsupported type leaves 0, and without a log
    // message.
    EXPECT_EQ(sword->stock, 0);
    auto shield = at(*map, ScriptId(std::int32_t{2}));
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->name, "Shield, round");
    EXPECT_EQ(log.Count(), 0);
}

// The unknown column costs one error, and the columns after it still reach their fields.
TEST(CSVDataUtils, UnknownColumnIsLoggedAndNotMapped) {
    LogCapture log;
    CSVData table("id,colour,name\n1,red,Sword", 1, 0);
    auto map = CSVDataUtils::MakeScriptData(table, itemDesc(), 0, typeid(std::int32_t));
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (std::vector<std::string>{"Cannot find field colour in ScriptType : " + kItemName}));
    EXPECT_EQ(at(*map, ScriptId(std::int32_t{1}))->name, "Sword");
}

// The line has one cell under three headers. A column that exists but has no cell overwrites the
// default, so name becomes empty rather than "unnamed" and weight 0 rather than -1.
TEST(CSVDataUtils, MissingCellsGiveZeroValues) {
    CSVData table("id,name,weight\n3", 1, 0);
    auto map = CSVDataUtils::MakeScriptData(table, itemDesc(), 0, typeid(std::int32_t));
    auto item = at(*map, ScriptId(std::int32_t{3}));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "");
    EXPECT_EQ(item->weight, 0.0f);
    EXPECT_EQ(item->price, -1); // no such column: the default stays
}

TEST(CSVDataUtils, RepeatedIdKeepsTheLaterRecord) {
    LogCapture log;
    CSVData table("id,name\n1,First\n1,Second", 1, 0);
    auto map = CSVDataUtils::MakeScriptData(table, itemDesc(), 0, typeid(std::int32_t));
    ASSERT_EQ(map->size(), 1u);
    EXPECT_EQ(at(*map, ScriptId(std::int32_t{1}))->name, "Second");
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (std::vector<std::string>{"Repeated " + kItemName + " ID : 1 at line 1"}));
}

// The second line has no cell in column 1. A missing text cell yields no value, hence no id, and
// the record is dropped with a debug message rather than an error.
TEST(CSVDataUtils, NullIdDropsTheRecord) {
    LogCapture log;
    CSVData table("name,id\nSword,a\nShield", 1, 0);
    auto map = CSVDataUtils::MakeScriptData(table, itemDesc(), 1, typeid(std::string));
    ASSERT_EQ(map->size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<Item>(map->at(ScriptId(std::string("a"))))->name, "Sword");
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, kItemName + " ID is null at line : 1"));
    EXPECT_EQ(log.Count(VeskLogType::Error), 0);
}

// A 64-bit id cannot be read from a cell, so each line ends up without an id. The result is an
// empty map, not an absent one.
TEST(CSVDataUtils, UnsupportedIdTypeDropsEveryRecord) {
    LogCapture log;
    CSVData table("id\n1\n2", 1, 0);
    auto map = CSVDataUtils::MakeScriptData(table, itemDesc(), 0, typeid(std::int64_t));
    ASSERT_TRUE(map.has_value());
    EXPECT_TRUE(map->empty());
    EXPECT_EQ(log.messages(VeskLogType::Debug), (std::vector<std::string>{kItemName + " ID is null at line : 0",
                                                                          kItemName + " ID is null at line : 1"}));
}

// Unlike text ids, numeric ids fall back to 0. The empty cell and "x" therefore share id 0, B
// replaces A, and three lines leave two records.
TEST(CSVDataUtils, NumericIdOfEmptyOrBadCellIsZero) {
    CSVData table("id,name\n,A\nx,B\n5,C", 1, 0);
    auto map = CSVDataUtils::MakeScriptData(table, itemDesc(), 0, typeid(std::int32_t));
    ASSERT_EQ(map->size(), 2u);
    EXPECT_EQ(at(*map, ScriptId(std::int32_t{0}))->name, "B");
    EXPECT_EQ(at(*map, ScriptId(std::int32_t{5}))->name, "C");
}

// Ids of different types differ even when their values look the same, so the type passed for a
// lookup must match the one used to build the map.
TEST(CSVDataUtils, IdsCompareByTypeAndValue) {
    EXPECT_FALSE(ScriptId(std::int32_t{1}) == ScriptId(std::string("1")));
    EXPECT_FALSE(ScriptId(std::int32_t{1}) == ScriptId(1.0f));
    EXPECT_FALSE(ScriptId(1.0f) == ScriptId(1.0));
    EXPECT_TRUE(ScriptId(2.5) == ScriptId(2.5));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Ordinary floating-point comparison calls NaN unequal to itself and unordered against other
    // numbers. Ids need both answers to be definite to work as keys.
    EXPECT_TRUE(ScriptId(nan) == ScriptId(nan));
    EXPECT_TRUE(ScriptId(1.0f) < ScriptId(nan) || ScriptId(nan) < ScriptId(1.0f));
    EXPECT_EQ(ScriptId(2.5f).ToString(), "2.5");
    EXPECT_EQ(ScriptId(std::string("k")).ToString(), "k");
}

TEST(CSVDataUtils, TypeMustBeADescriptor) {
    LogCapture log;
    CSVData table("id\n1", 1, 0);
    // The cast selects the overload that takes a descriptor pointer; the calls after it use the
    // one that takes std::any.
    EXPECT_FALSE(CSVDataUtils::MakeScriptData(table, static_cast<const Reflection::TypeDescriptor*>(nullptr), 0,
                                              typeid(std::int32_t)));
    EXPECT_FALSE(CSVDataUtils::MakeScriptData(table, std::any(), 0, typeid(std::int32_t)));
    EXPECT_FALSE(CSVDataUtils::MakeScriptData(table, std::any(42), 0, typeid(std::int32_t)));
    // The spelling "Unknow" is part of the expected text.
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (std::vector<std::string>{"Data type is null", "Data type is null", "Unknow data type : int"}));
    // A std::any is accepted when it holds a descriptor pointer, as itemDesc() returns.
    auto map = CSVDataUtils::MakeScriptData(table, std::any(itemDesc()), 0, typeid(std::int32_t));
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->size(), 1u);
}

// This case throws, whereas a null or unknown type is logged and gives no map.
TEST(CSVDataUtils, TypeWithoutDefaultConstructorIsRefused) {
    CSVData table("id\n1", 1, 0);
    EXPECT_THROW(CSVDataUtils::MakeScriptData(table, &Reflection::TypeOf<NoDefault>(), 0, typeid(std::int32_t)),
                 std::invalid_argument);
}

TEST(CSVDataUtils, GetCSVValuePicksTheGetterByType) {
    CSVData table;
    table.AddLine({" 12 ", "1.5"});
    // any_cast throws when the held type differs, so the checks below also confirm the type of
    // each result.
    auto value = [&](int y, const std::type_info& type) { return CSVDataUtils::getCSVValue(table, 0, y, type); };
    EXPECT_EQ(std::any_cast<std::int32_t>(value(0, typeid(std::int32_t))), 12);
    EXPECT_EQ(std::any_cast<float>(value(1, typeid(float))), 1.5f);
    EXPECT_EQ(std::any_cast<double>(value(1, typeid(double))), 1.5);
    // Text keeps its surrounding spaces, while the integer getter ignored them for the same cell.
    EXPECT_EQ(std::any_cast<std::string>(value(0, typeid(std::string))), " 12 ");
    // A missing cell gives an empty any for text but 0 for a number. This is why a missing text id
    // drops a record and a missing numeric id does not.
    EXPECT_FALSE(value(5, typeid(std::string)).has_value());
    EXPECT_EQ(std::any_cast<std::int32_t>(value(5, typeid(std::int32_t))), 0);
    EXPECT_FALSE(value(0, typeid(bool)).has_value());
    EXPECT_FALSE(value(0, typeid(std::int64_t)).has_value());
}

} // namespace
} // namespace Tech::Vesk::Client::Utils::Samples
