/*
 * Checks a CSV table from parsing through lookup and typed access to writing it back as text. The
 * constructor takes the text or bytes, the number of leading rows before the data, and the row
 * that holds the column names. Lookups then count lines from the first data row, and names resolve
 * to column positions. Missing cells are reported quietly as no value or zero, while an unknown
 * column name is logged as an error. The last tests feed BuildCSV output back into the parser and
 * expect the same rows.
 */
#include "lite/data/CSVData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/data/CsvReader.h"

namespace Tech::Vesk::Data {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;
using Rows = std::vector<CsvRow>;

TEST(CSVData, HeaderRowGivesTrimmedColumnNames) {
    LogCapture log;
    CSVData table(" id , name\n1,Ann", 1, 0);
    EXPECT_EQ(table.ColumnNo("id"), 0);
    EXPECT_EQ(table.ColumnNo("name"), 1);
    EXPECT_EQ(table.ColumnsName(), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(log.Count(), 0);

    EXPECT_EQ(table.ColumnNo("missing"), -1);
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Cannot find CVS column : missing"}));
    // An empty name gives -1 without a message, so the count stays at the one error logged above.
    EXPECT_EQ(table.ColumnNo(""), -1);
    EXPECT_EQ(log.Count(), 1);
}

// Blank names, including one made of the ideographic space U+3000, get no entry but still take up
// a position: the second "a" is column 4, not 2.
TEST(CSVData, LaterColumnOfTheSameNameWinsAndBlankNamesAreSkipped) {
    CSVData table("a, ,b,\u3000,a\n", 1, 0);
    EXPECT_EQ(table.ColumnsName(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(table.ColumnNo("a"), 4);
    EXPECT_EQ(table.ColumnNo("b"), 2);
    EXPECT_EQ(table.Columns().size(), 2u);
}

// A negative start line becomes 0, so both rows count as data. Row 7 does not exist, so no names
// are read.
TEST(CSVData, MissingHeaderRowOrNegativeArgumentsChangeNothing) {
    CSVData table("a,b\n1,2", -1, 7);
    EXPECT_TRUE(table.Columns().empty());
    EXPECT_EQ(table.StartLine(), 0);
    EXPECT_EQ(table.Length(), 2);
}

// GetLine counts from the start line and accepts negative numbers for the leading rows: -2 is row
// 0 here, and -3 falls before the table. GetDataLine, despite its name, counts from the very first
// row and takes no negative number.
TEST(CSVData, StartLineSeparatesDataLines) {
    CSVData table("title\nid,hp\n1,10\n2,20", 2, 1);
    EXPECT_EQ(table.StartLine(), 2);
    EXPECT_EQ(table.Length(), 2);
    ASSERT_NE(table.GetLine(0), nullptr);
    EXPECT_EQ(*table.GetLine(0), (CsvRow{"1", "10"}));
    EXPECT_EQ(*table.GetLine(-2), (CsvRow{"title"}));
    EXPECT_EQ(table.GetLine(-3), nullptr);
    EXPECT_EQ(table.GetLine(2), nullptr);
    EXPECT_EQ(*table.GetDataLine(0), (CsvRow{"title"}));
    EXPECT_EQ(table.GetDataLine(4), nullptr);
    EXPECT_EQ(table.GetDataLine(-1), nullptr);
}

TEST(CSVData, AddLineReturnsItsDataLineNumber) {
    CSVData table("a\nb\nc\nd\ne", 2, -1);
    EXPECT_EQ(table.AddLine({"f", "g"}), 3);
    EXPECT_EQ(table.Length(), 4);
    EXPECT_EQ(*table.GetLine(3), (CsvRow{"f", "g"}));
}

TEST(CSVData, EmptyTable) {
    CSVData table;
    EXPECT_EQ(table.Length(), 0);
    EXPECT_EQ(table.StartLine(), 0);
    EXPECT_TRUE(table.Data().empty());
    EXPECT_EQ(table.GetLine(0), nullptr);
    EXPECT_EQ(table.AddLine({"x"}), 0);

    // The start line is kept although there are no rows, and Length() stays at 0 rather than going
    // to -3.
    CSVData none(std::nullopt, 3, 0);
    EXPECT_TRUE(none.Data().empty());
    EXPECT_EQ(none.Length(), 0);
    EXPECT_EQ(none.StartLine(), 3);
}

// Afterwards the table has exactly as many rows as the start line asks for. A table that is too
// short is padded with an empty row, so lines added later still land behind the leading rows.
TEST(CSVData, ClearLinesKeepsTheLeadingRows) {
    CSVData one("only", 2, -1);
    one.ClearLines();
    EXPECT_EQ(one.Data(), (Rows{{"only"}, {}}));
    EXPECT_EQ(one.Length(), 0);

    CSVData many("h1\nh2\nd1\nd2", 2, -1);
    many.ClearLines();
    EXPECT_EQ(many.Data(), (Rows{{"h1"}, {"h2"}}));
}

TEST(CSVData, CellAccess) {
    LogCapture log;
    CSVData table("id,name,note\n1,Ann\n2,Bob,tall", 1, 0);
    struct Case {
        int x;
        int y;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {0, 0, "1"}, {0, 1, "Ann"}, {0, 2, std::nullopt}, {1, 2, "tall"},
        {1, -1, std::nullopt}, {2, 0, std::nullopt}, {-2, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.GetValue(c.x, c.y), c.want) << c.x << "," << c.y;
        EXPECT_EQ(table.GetString(c.x, c.y), c.want) << c.x << "," << c.y;
    }
    EXPECT_EQ(table.GetValue(1, "name"), "Bob");
    EXPECT_EQ(table.GetString(1, "note"), "tall");
    // None of the missing cells above were logged; only the unknown name below is.
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(table.GetValue(1, "age"), std::nullopt);
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Cannot find CVS column : age"));
}

// The integer getter takes whole numbers only: "7.5" and "1e3" give 0 instead of being cut or
// expanded, and so does 2147483648, one above the 32-bit maximum. Spaces around a number are
// ignored.
TEST(CSVData, TypedGetters) {
    struct Case {
        std::string cell;
        std::int32_t i;
        float f;
        double d;
    };
    const Case cases[] = {
        {" 7 ", 7, 7.0f, 7.0},
        {"7.5", 0, 7.5f, 7.5},
        {"-3", -3, -3.0f, -3.0},
        {"+4", 4, 4.0f, 4.0},
        {"1e3", 0, 1000.0f, 1000.0},
        {"0.1", 0, 0.1f, 0.1},
        {"abc", 0, 0.0f, 0.0},
        {"", 0, 0.0f, 0.0},
        {"2147483648", 0, 2147483648.0f, 2147483648.0},
    };
    for (const auto& c : cases) {
        CSVData table;
        // Adding the cell directly keeps the CSV parser out of the test, so the getters see the
        // text exactly as listed.
        table.AddLine({c.cell});
        EXPECT_EQ(table.GetInt(0, 0), c.i) << c.cell;
        EXPECT_EQ(table.GetFloat(0, 0), c.f) << c.cell;
        EXPECT_EQ(table.GetDouble(0, 0), c.d) << c.cell;
    }
}

TEST(CSVData, TypedGettersByNameAndForMissingCells) {
    LogCapture log;
    CSVData table("hp,speed\n12,1.5", 1, 0);
    EXPECT_EQ(table.GetInt(0, "hp"), 12);
    EXPECT_EQ(table.GetFloat(0, "speed"), 1.5f);
    EXPECT_EQ(table.GetDouble(0, "speed"), 1.5);
    EXPECT_EQ(table.GetInt(1, 0), 0);
    EXPECT_EQ(table.GetFloat(0, 5), 0.0f);
    EXPECT_EQ(table.GetDouble(0, -1), 0.0);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(table.GetInt(0, "mp"), 0);
    EXPECT_EQ(log.Count(VeskLogType::Error, "Cannot find CVS column : mp"), 1);
}

// Absent text gives no result at all, while text made of blank lines gives a result with no rows.
TEST(CSVData, ParseCSVOfNoneAndOfEmptyLines) {
    EXPECT_EQ(CSVData::ParseCSV(std::nullopt), std::nullopt);
    EXPECT_EQ(CSVData::ParseCSV(std::string_view("\n\n\r\n")), Rows{});
    EXPECT_EQ(CSVData::ParseCSV(std::string_view("a\nb")), (Rows{{"a"}, {"b"}}));
}

// Were the mark EF BB BF kept, the first column name would start with it and the lookup of "id"
// would fail. C3 A9 is the UTF-8 form of "é".
TEST(CSVData, BytesAreUtf8AndTheByteOrderMarkIsDropped) {
    const std::vector<std::uint8_t> bytes{0xEF, 0xBB, 0xBF, 'i', 'd', ',', 0xC3, 0xA9, '\n', '1', ',', 0xFF};
    CSVData table(bytes, 1, 0);
    EXPECT_EQ(table.ColumnNo("id"), 0);
    EXPECT_EQ(table.ColumnNo("é"), 1);
    EXPECT_EQ(table.GetValue(0, 1), "\xEF\xBF\xBD"); // an invalid byte reads as U+FFFD
    EXPECT_EQ(CSVData::ParseCSV(std::span<const std::uint8_t>(bytes)), (Rows{{"id", "é"}, {"1", "\xEF\xBF\xBD"}}));
}

// Neither the constructor nor ParseCSV swallows the reader's exception. The 41000 characters
// exceed the limit of 32768, and the short first record makes the reported line number 2.
TEST(CSVData, OverLongRecordReachesTheCaller) {
    const std::string text = "a\n" + std::string(41000, 'x');
    try {
        CSVData table(text, 0, 0);
        ADD_FAILURE() << "no error";
    } catch (const CSV::InvalidDataException& e) {
        EXPECT_STREQ(e.what(), "CSV line #2 length exceedes buffer size (32768)");
    }
    EXPECT_THROW(CSVData::ParseCSV(std::string_view(text)), CSV::InvalidDataException);
}

// A line break, a leading space, a comma or a quote puts the cell in quotes, and inner quotes are
// doubled. A row without cells becomes a blank line, and the last row also ends with a line break.
TEST(CSVData, BuildCSVQuotesWhatNeedsIt) {
    const Rows rows{{"id", "text"}, {"1", "x\ny"}, {"2", " lead"}, {}, {"3", "say \"hi\", ok"}};
    EXPECT_EQ(CSVData::BuildCSV(rows), "id,text\n1,\"x\ny\"\n2,\" lead\"\n\n3,\"say \"\"hi\"\", ok\"\n");
    CSVData table("a,\"x\ny\"", 0, -1);
    EXPECT_EQ(table.ToCSVData(), "a,\"x\ny\"\n");
}

TEST(CSVData, RowOfOneEmptyCellSurvivesARoundTrip) {
    CSVData table("id\n\"\"\nlast", 0, -1);
    ASSERT_EQ(table.Data(), (Rows{{"id"}, {""}, {"last"}}));
    const std::string text = table.ToCSVData();
    EXPECT_EQ(text, "id\n\"\"\nlast\n");
    CSVData again(text, 0, -1);
    EXPECT_EQ(again.Data(), table.Data());
    EXPECT_EQ(again.GetValue(2, 0), "last");
}

TEST(CSVData, BuildThenParseGivesTheRowsBack) {
    // Awkward cells from a small alphabet; rows without cells are the only
    // ones that do not come back.
    const std::vector<std::string> pieces{"a", " ", ",", "\"", "\r", "\n", "é", "\t", "😀", "b c"};
    std::mt19937 rng(20240601);
    for (int round = 0; round < 200; ++round) {
        // Up to 5 rows of up to 3 cells, each cell joined from up to 3 pieces, so empty cells and
        // "\r\n" inside a cell can occur.
        Rows rows(rng() % 6);
        for (auto& row : rows) {
            row.resize(rng() % 4);
            for (auto& cell : row) {
                const int n = static_cast<int>(rng() % 4);
                for (int i = 0; i < n; ++i) cell += pieces[rng() % pieces.size()];
            }
        }
        Rows expected;
        for (const auto& row : rows)
            if (!row.empty()) expected.push_back(row);
        const std::string text = CSVData::BuildCSV(rows);
        EXPECT_EQ(CSVData::ParseCSV(std::string_view(text)), expected) << text;
    }
}

} // namespace
} // namespace Tech::Vesk::Data
