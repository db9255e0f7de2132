#include "lite/data/CsvReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lite/data/CSVData.h"
#include "lite/data/CsvWriter.h"

namespace Tech::Vesk::Data::CSV {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows readAll(std::string_view text) {
    Rows rows;
    CsvReader reader(text);
    while (reader.ReadNextRecord()) rows.push_back(reader.Record());
    return rows;
}

struct GrammarCase {
    const char* name;
    std::string text;
    Rows rows;
};

TEST(CsvReader, GrammarTable) {
    const GrammarCase cases[] = {
        {"spaces around cells trimmed", "a, b ,c", {{"a", "b", "c"}}},
        {"inner spaces kept", "a b , c d", {{"a b", "c d"}}},
        {"empty middle cell", "a,,c", {{"a", "", "c"}}},
        {"trailing separator", "a,", {{"a", ""}}},
        {"leading separator", ",a", {{"", "a"}}},
        {"only separators and spaces", " , ", {{"", ""}}},
        {"LF records", "a\nb", {{"a"}, {"b"}}},
        {"CR LF records", "a\r\nb\r\n", {{"a"}, {"b"}}},
        {"lone CR records", "a\rb\r", {{"a"}, {"b"}}},
        {"CR CR LF: an empty record between", "a\r\r\nb", {{"a"}, {"b"}}},
        {"empty and blank lines skipped", "\n\n   \r\n", {}},
        {"empty line between rows skipped", "a\n\nb", {{"a"}, {"b"}}},
        {"two quotes give one empty cell", "\"\"", {{""}}},
        {"tabs are ordinary characters", "x\t, \ty", {{"x\t", "\ty"}}},
        {"quoted LF", "\"x\ny\"", {{"x\ny"}}},
        {"quoted CR LF and a following row", "\"a\r\nb\"\r\nc", {{"a\r\nb"}, {"c"}}},
        {"quoted comma", "\"a,b\",c", {{"a,b", "c"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"quoted cell keeps its spaces", "  \"  padded \"  ,x", {{"  padded ", "x"}}},
        {"spaces after closing quote before line end", "\"a\"  \r\nb", {{"a"}, {"b"}}},
        {"empty quoted last cell", "a,\"\"\n", {{"a", ""}}},
        {"quote inside unquoted cell is ordinary", "ab\"c\"d", {{"ab\"c\"d"}}},
        {"quote inside unquoted cell does not protect a comma", "ab\"c,d\"", {{"ab\"c", "d\""}}},
        {"text after closing quote: raw cell", "\"a\"b , c", {{"\"a\"b", "c"}}},
        {"second quoted part: raw cell", "\"a\" \"b\" ,c", {{"\"a\" \"b\"", "c"}}},
        {"raw cell keeps a quoted line break", "\"a\nb\"x\ny", {{"\"a\nb\"x"}, {"y"}}},
        {"unclosed quote runs to the end", "\"open,\nstill", {{"open,\nstill"}}},
        {"unclosed quote ending in a doubled quote", "\"ab\"\"", {{"ab\""}}},
        {"closing quote at the very end", "\"a\"\"\"", {{"a\""}}},
        {"UTF-8 cells", " é , 😀 ", {{"é", "😀"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(readAll(c.text), c.rows) << c.name;
}

TEST(CsvReader, CountsEveryRecordIncludingSkippedLines) {
    CsvReader reader("a\n\n \nb");
    ASSERT_TRUE(reader.ReadNextRecord());
    EXPECT_EQ(reader.RecordsRead(), 1);
    ASSERT_TRUE(reader.ReadNextRecord());
    EXPECT_EQ(reader[0], "b");
    EXPECT_EQ(reader.RecordsRead(), 4);
    EXPECT_FALSE(reader.ReadNextRecord());
}

// A record of `units` UTF-16 code units, its LF included, made of `unit`
// (one character of `unitWidth` code units).
std::string record(std::int64_t units, const std::string& unit = "x", int unitWidth = 1) {
    std::string out;
    for (std::int64_t i = 0; i < (units - 1) / unitWidth; ++i) out += unit;
    for (std::int64_t i = 0; i < (units - 1) % unitWidth; ++i) out += 'x';
    return out + "\n";
}

struct LengthCase {
    const char* name;
    std::string text;
    std::string error; // empty: the text reads
};

TEST(CsvReader, LongRecordsTable) {
    const std::string err3 = "CSV line #3 length exceedes buffer size (32768)";
    const std::string err2 = "CSV line #2 length exceedes buffer size (32768)";
    const LengthCase cases[] = {
        {"32768 units at the start", record(32768), ""},
        {"32768 units after a short record", record(10) + record(32768), ""},
        {"32768 units after 8191", record(8191) + record(32768), ""},
        {"32768 units after 20000", record(20000) + record(32768) + record(32768), ""},
        {"32768 units of two-byte characters", record(32768, "é"), ""},
        {"32768 units of surrogate pairs (65534 bytes)", record(32768, "😀", 2), ""},
        {"36000 units fit when the buffer starts with them", record(36000), ""},
        {"36000 units no longer fit after 5000", record(5000) + record(36000), err2},
        {"40961 units after an empty line and a record", "\n" + record(10) + record(40961), err3},
        {"40962 units of surrogate pairs", record(10) + record(40962, "😀", 2), err2},
        {"unclosed quote longer than the buffer", "a\n\"" + std::string(50000, 'q'), err2},
        {"blank line longer than the buffer", "a\n" + std::string(50000, ' ') + "\nb", err2},
    };
    for (const auto& c : cases) {
        if (c.error.empty()) {
            EXPECT_NO_THROW(readAll(c.text)) << c.name;
            continue;
        }
        try {
            readAll(c.text);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const InvalidDataException& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.name;
        }
    }
}

TEST(CsvReader, RecordsBeforeTheLongOneAreRead) {
    const std::string text = "a,b\n" + record(50000);
    CsvReader reader(text);
    ASSERT_TRUE(reader.ReadNextRecord());
    EXPECT_EQ(reader.Record(), (std::vector<std::string>{"a", "b"}));
    EXPECT_THROW(reader.ReadNextRecord(), InvalidDataException);
}

struct WriteCase {
    std::vector<std::string> cells;
    std::string text;
};

TEST(CsvWriter, QuotesOnlyWhereNeeded) {
    const WriteCase cases[] = {
        {{"a", "b"}, "a,b\n"},
        {{}, "\n"},
        {{""}, "\"\"\n"},
        {{" "}, "\" \"\n"},
        {{"", ""}, ",\n"},
        {{"a\"b"}, "\"a\"\"b\"\n"},
        {{"a,b"}, "\"a,b\"\n"},
        {{"x\ny"}, "\"x\ny\"\n"},
        {{"x\ry"}, "\"x\ry\"\n"},
        {{" lead"}, "\" lead\"\n"},
        {{"trail "}, "\"trail \"\n"},
        {{"in ner"}, "in ner\n"},
        {{"\ttab\t"}, "\ttab\t\n"},
        {{"é", "😀"}, "é,😀\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        CsvWriter(out).WriteRecord(c.cells);
        EXPECT_EQ(out, c.text) << c.text;
    }
}

} // namespace
} // namespace Tech::Vesk::Data::CSV
