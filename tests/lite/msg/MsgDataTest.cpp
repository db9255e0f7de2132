/*
 * Pins down how MsgData stores keyed values, reads them back by type and turns them into text. A
 * parameterized table covers the typed getters: a row stores a value or leaves the key out, reads
 * it, and compares both the result and the logged errors. The remaining tests cover untyped reads,
 * key handling, text forms and shared objects matched through their base types. LogCapture objects
 * collect the log output, so silence is checked as strictly as error text.
 */
#include "lite/msg/MsgData.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Msg::PayloadTypes {

// The virtual destructor makes Piece polymorphic, so an object held through a Piece pointer can
// still reveal its run-time type.
struct Piece {
    virtual ~Piece() = default;
    int id = 0;
};
struct Gem : Piece {
    std::string ToString() const { return "Gem#" + std::to_string(id); }
};
struct Rare : Gem {};
// Small plain values of types the library does not know travel inline.
struct Cell {
    int32_t row = 0;
    int32_t col = 0;
    bool operator==(const Cell&) const = default;
    std::string ToString() const { return fmt::format("({}, {})", row, col); }
};
// Has the same size as Cell but a different type, so a read that went by size would mistake one
// for the other. It has no ToString, and its text form is its type name.
struct Span {
    float from = 0;
    float to = 0;
};

// Unrelated to Piece, for object reads that must fail, and without ToString for the text forms.
struct Stone {
    int weight = 0;
};

// These declarations tell the registry about base classes. The read of a Rare, stored as Piece,
// through a Gem pointer depends on them.
VESK_TYPE(Gem, Piece);
VESK_TYPE(Rare, Gem);

} // namespace Tech::Vesk::Msg::PayloadTypes

namespace Tech::Vesk::Msg {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;
using namespace PayloadTypes;

// The quotes keep an empty string, shown as a quoted empty text, apart from an absent one, shown
// as none.
std::string show(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "none"; }

struct TypedRead {
    const char* label;
    std::optional<MsgValue> stored;                    // none: key missing
    std::function<std::string(const MsgData&)> read;   // the getter's result, as text
    std::string expected;
    std::vector<std::string> errors;
};
// GoogleTest finds this function by argument-dependent lookup and prints the label in place of the
// raw bytes of the row.
void PrintTo(const TypedRead& row, std::ostream* os) { *os << row.label; }


class MsgDataTypedRead : public ::testing::TestWithParam<TypedRead> {};

TEST_P(MsgDataTypedRead, ReadsOnlyTheExactTypeAndReportsOtherwise) {
    const TypedRead& row = GetParam();
    LogCapture log;
    MsgData msg("Score");
    // An empty optional leaves the key out and leads to a "not found" error. A stored null
    // MsgValue is a present key and reads as the default without an error.
    if (row.stored) msg.SetData("k", *row.stored);

    EXPECT_EQ(row.read(msg), row.expected);
    EXPECT_EQ(log.messages(VeskLogType::Error), row.errors);
    // The total count also rules out records at levels other than Error.
    EXPECT_EQ(log.Count(), static_cast<int>(row.errors.size()));
}

auto readInt = [](const MsgData& m) { return std::to_string(m.GetInt("k")); };
auto readInt64 = [](const MsgData& m) { return std::to_string(m.GetData<std::int64_t>("k")); };
// ToText gives the short form "0.1", where std::to_string would give "0.100000".
auto readFloat = [](const MsgData& m) { return ToText(m.GetFloat("k")); };
auto readDouble = [](const MsgData& m) { return ToText(m.GetDouble("k")); };
auto readBool = [](const MsgData& m) { return ToText(m.GetData<bool>("k")); };
auto readString = [](const MsgData& m) { return show(m.GetString("k")); };
// Wraps the result in a MsgValue again to reuse its text form; a failed read shows as the default
// Cell, "(0, 0)".
auto readCell = [](const MsgData& m) { return MsgValue(m.GetData<Cell>("k")).ToString(); };

const std::string notFound = "MsgData(Score).k not found";
// The wanted type appears with its full name and the real type with its short one, such as
// "System.Int32" against "Single".
std::string typeError(const std::string& wanted, const std::string& real) {
    return "MsgData(Score).k's type not " + wanted + ", real type : " + real;
}

// Reads do not convert, not even where the value would fit: an int64 7 read as int gives 0 and an
// error. The int64 value 1 << 40 needs more than 32 bits, so a narrowing read would show. The
// smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an int
// and would give the expression a wider type. Labels become test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, MsgDataTypedRead,
    ::testing::Values(
        TypedRead{"IntAsInt", MsgValue(7), readInt, "7", {}},
        TypedRead{"NegativeInt", MsgValue(-2147483647 - 1), readInt, "-2147483648", {}},
        TypedRead{"FloatAsInt", MsgValue(1.5f), readInt, "0", {typeError("System.Int32", "Single")}},
        TypedRead{"Int64AsInt", MsgValue(std::int64_t{7}), readInt, "0", {typeError("System.Int32", "Int64")}},
        TypedRead{"IntAsInt64", MsgValue(7), readInt64, "0", {typeError("System.Int64", "Int32")}},
        TypedRead{"Int64AsInt64", MsgValue(std::int64_t{1} << 40), readInt64, "1099511627776", {}},
        TypedRead{"DoubleAsFloat", MsgValue(2.5), readFloat, "0", {typeError("System.Single", "Double")}},
        TypedRead{"FloatAsDouble", MsgValue(2.5f), readDouble, "0", {typeError("System.Double", "Single")}},
        TypedRead{"FloatAsFloat", MsgValue(0.1f), readFloat, "0.1", {}},
        TypedRead{"DoubleAsDouble", MsgValue(0.1), readDouble, "0.1", {}},
        TypedRead{"BoolAsInt", MsgValue(true), readInt, "0", {typeError("System.Int32", "Boolean")}},
        TypedRead{"BoolAsBool", MsgValue(true), readBool, "True", {}},
        TypedRead{"StringAsInt", MsgValue("7"), readInt, "0", {typeError("System.Int32", "String")}},
        TypedRead{"IntAsString", MsgValue(7), readString, "none", {typeError("System.String", "Int32")}},
        TypedRead{"StringAsString", MsgValue("p1"), readString, "\"p1\"", {}},
        TypedRead{"EmptyString", MsgValue(""), readString, "\"\"", {}},
        TypedRead{"InlineAsItsType", MsgValue(Cell{1, 2}), readCell, "(1, 2)", {}},
        TypedRead{"InlineAsAnotherType", MsgValue(Span{1, 2}), readCell, "(0, 0)",
                  {typeError("Tech.Vesk.Msg.PayloadTypes.Cell", "Span")}},
        TypedRead{"IntAsInline", MsgValue(3), readCell, "(0, 0)",
                  {typeError("Tech.Vesk.Msg.PayloadTypes.Cell", "Int32")}},
        TypedRead{"ObjectAsInt", MsgValue(std::make_shared<Stone>()), readInt, "0",
                  {typeError("System.Int32", "Stone")}},
        TypedRead{"NullAsInt", MsgValue(), readInt, "0", {}},
        TypedRead{"NullAsString", MsgValue(nullptr), readString, "none", {}},
        TypedRead{"NullCStringIsNull", MsgValue(static_cast<const char*>(nullptr)), readString, "none", {}},
        TypedRead{"MissingAsInt", std::nullopt, readInt, "0", {notFound}},
        TypedRead{"MissingAsString", std::nullopt, readString, "none", {notFound}},
        TypedRead{"MissingAsDouble", std::nullopt, readDouble, "0", {notFound}}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(MsgData, UntypedReadGivesTheValueOrNullAndReportsOnlyMissingKeys) {
    LogCapture log;
    MsgData msg("Score", "n", 3, "none", nullptr);

    EXPECT_EQ(msg.GetData("n"), MsgValue(3));
    EXPECT_TRUE(msg.GetData("none").IsNull());
    // A key that holds null is found, so it must not be reported; the missing key below returns
    // the same null but logs an error.
    EXPECT_TRUE(log.messages().empty());

    EXPECT_TRUE(msg.GetData("N").IsNull());  // keys compare by ordinal equality
    EXPECT_EQ(log.messages(VeskLogType::Error), std::vector<std::string>{"MsgData(Score).N not found"});
    EXPECT_EQ(log.records().at(0).exception, nullptr);
}

TEST(MsgData, HasDataCountsNullValuesAndNeverLogs) {
    LogCapture log;
    MsgData bare("Ping");
    EXPECT_FALSE(bare.HasData("n"));
    EXPECT_EQ(bare.DataCount(), 0u);

    // A null value still occupies its key, so HasData asks about the key and not the value.
    MsgData msg("Ping", "n", nullptr);
    EXPECT_TRUE(msg.HasData("n"));
    EXPECT_FALSE(msg.HasData("m"));
    EXPECT_FALSE(msg.HasData(""));
    EXPECT_TRUE(log.messages().empty());
}

TEST(MsgData, PairsAreStoredInArgumentOrderSoARepeatedKeyKeepsItsLastValue) {
    // "a" goes from 1 to 3 and "b" from 2 to 5, so five pairs leave three keys.
    MsgData msg("M", "a", 1, "b", 2, "a", 3, "c", "x", "b", 5);
    EXPECT_EQ(msg.DataCount(), 3u);
    EXPECT_EQ(msg.GetInt("a"), 3);
    EXPECT_EQ(msg.GetInt("b"), 5);
    EXPECT_EQ(msg.GetString("c"), "x");
}

TEST(MsgData, SetDataChainsAndReplaces) {
    MsgData msg("M");
    // SetData returns the message itself, not a copy, which lets the calls chain. The last call
    // also changes the type stored under "a" from int to string.
    MsgData& same = msg.SetData("a", 1).SetData("b", 2.5f).SetData("a", "now text");
    EXPECT_EQ(&same, &msg);
    EXPECT_EQ(msg.GetString("a"), "now text");
    EXPECT_EQ(msg.GetFloat("b"), 2.5f);
    EXPECT_EQ(msg.DataCount(), 2u);
}

TEST(MsgData, TextForms) {
    struct Row {
        MsgValue value;
        std::string text;
    };
    // Null becomes an empty text after "=". A ToString member is used for inline values and shared
    // objects alike, and types without one show their full name with dots.
    const std::vector<Row> rows = {
        {MsgValue(), "MsgData(Ping,n=)"},
        {MsgValue(3), "MsgData(Ping,n=3)"},
        {MsgValue(-1.25f), "MsgData(Ping,n=-1.25)"},
        {MsgValue(0.1), "MsgData(Ping,n=0.1)"},
        {MsgValue(std::numeric_limits<std::int64_t>::max()), "MsgData(Ping,n=9223372036854775807)"},
        {MsgValue(false), "MsgData(Ping,n=False)"},
        {MsgValue("a b"), "MsgData(Ping,n=a b)"},
        {MsgValue(Cell{4, -5}), "MsgData(Ping,n=(4, -5))"},
        {MsgValue(Span{1, 2}), "MsgData(Ping,n=Tech.Vesk.Msg.PayloadTypes.Span)"},
        {MsgValue(std::make_shared<Gem>()), "MsgData(Ping,n=Gem#0)"},
        {MsgValue(std::make_shared<Stone>()), "MsgData(Ping,n=Tech.Vesk.Msg.PayloadTypes.Stone)"},
    };
    EXPECT_EQ(MsgData("Ping").ToString(), "MsgData(Ping)");
    for (const Row& row : rows) EXPECT_EQ(MsgData("Ping", "n", row.value).ToString(), row.text);
    EXPECT_EQ(MsgData("Ping", "a", 1, "b", "x").ToString(), "MsgData(Ping,a=1,b=x)");
}

TEST(MsgData, ObjectsMatchTheirTypeBasesAndRunTimeType) {
    LogCapture log;
    auto gem = std::make_shared<Gem>();
    auto rare = std::make_shared<Rare>();
    // The second object is a Rare handed over as a Piece pointer, so its declared type and its
    // run-time type differ.
    MsgData msg("Pick", "gem", gem, "asPiece", std::shared_ptr<Piece>(rare));

    EXPECT_EQ(msg.GetData<std::shared_ptr<Gem>>("gem"), gem);
    EXPECT_EQ(msg.GetData<std::shared_ptr<Piece>>("gem"), gem);        // a base of the stored type
    EXPECT_EQ(msg.GetData<std::shared_ptr<const Piece>>("gem"), gem);
    EXPECT_EQ(msg.GetData<std::shared_ptr<Rare>>("asPiece"), rare);    // the run-time type
    EXPECT_EQ(msg.GetData<std::shared_ptr<Gem>>("asPiece"), rare);     // its base, declared to the registry
    EXPECT_TRUE(log.messages().empty());

    // A Gem is not a Rare, so the read gives a null pointer and an error. The errors name the
    // run-time type: "asPiece" is reported as Rare, not as Piece.
    EXPECT_EQ(msg.GetData<std::shared_ptr<Rare>>("gem"), nullptr);
    EXPECT_EQ(msg.GetData<std::shared_ptr<Stone>>("asPiece"), nullptr);
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (std::vector<std::string>{
                  "MsgData(Pick).gem's type not Tech.Vesk.Msg.PayloadTypes.Rare, real type : Gem",
                  "MsgData(Pick).asPiece's type not Tech.Vesk.Msg.PayloadTypes.Stone, real type : Rare"}));
}

TEST(MsgData, ANullObjectIsANullValue) {
    LogCapture log;
    MsgData msg("Pick", "gem", std::shared_ptr<Gem>());
    EXPECT_TRUE(msg.HasData("gem"));
    EXPECT_TRUE(msg.GetData("gem").IsNull());
    EXPECT_EQ(msg.GetData<std::shared_ptr<Gem>>("gem"), nullptr);
    // The empty pointer leaves no type behind, so even an int read sees a plain null and returns 0
    // without a type error.
    EXPECT_EQ(msg.GetInt("gem"), 0);
    EXPECT_TRUE(log.messages().empty());
}

} // namespace
} // namespace Tech::Vesk::Msg
