/*
 * Checks the table that parses a whole CSV text and hands its rows out as views. The cases cover
 * the parsed cells, rows added or cut off afterwards, comparison with owned rows, and the
 * exception for an over-long record. Row views refer to the table, so it has to outlive them.
 */
#include "lite/data/CsvTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lite/data/CsvReader.h"

namespace Tech::Vesk::Data {
namespace {

using Rows = std::vector<CsvRow>;

TEST(CsvTable, ParsedCellsAreTrimmedAndUnescapedViews) {
    // The empty line between the rows leaves no row, hence two and not three.
    const CsvTable table = CsvTable::Parse(" a , \"b\"\"c\" ,\"\"\n\nlast");
    ASSERT_EQ(table.size(), 2u);
    const CsvRowView first = table[0];
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], "a");
    EXPECT_EQ(first[1], "b\"c");
    EXPECT_EQ(first[2], "");
    EXPECT_EQ(std::vector<std::string_view>(first.begin(), first.end()),
              (std::vector<std::string_view>{"a", "b\"c", ""}));
    EXPECT_EQ(first.ToRow(), (CsvRow{"a", "b\"c", ""}));
    EXPECT_EQ(table.ToRows(), (Rows{{"a", "b\"c", ""}, {"last"}}));
    EXPECT_TRUE(CsvTable::Parse("").empty());
}

TEST(CsvTable, AddAndResizeAfterParsing) {
    CsvTable table = CsvTable::Parse("a,b\n\"x\ny\",c\n");
    table.Add(CsvRow{"d", "", "e"});
    EXPECT_EQ(table, (Rows{{"a", "b"}, {"x\ny", "c"}, {"d", "", "e"}}));
    // Cutting to one row also moves the place of the next Add: f lands at index 1. Growing to four
    // then pads with rows that have no cells, not rows with one empty cell.
    table.Resize(1);
    EXPECT_EQ(table, (Rows{{"a", "b"}}));
    table.Add(CsvRow{"f"});
    table.Resize(4);
    EXPECT_EQ(table, (Rows{{"a", "b"}, {"f"}, {}, {}}));
    table.Add(CsvRow{"g"});
    EXPECT_EQ(table[4], (CsvRow{"g"}));
    table.Resize(0);
    EXPECT_TRUE(table.empty());
}

TEST(CsvTable, EqualsOwnedRowsAndOtherTables) {
    // A row without cells can be held but not parsed, as its line would be blank; the parsed
    // comparison below leaves it out.
    const Rows rows{{"id", "text"}, {}, {""}, {"1", "say \"hi\""}};
    const CsvTable owned(rows);
    EXPECT_EQ(owned, rows);
    EXPECT_EQ(owned.ToRows(), rows);
    EXPECT_EQ(CsvTable::Parse("id,text\n\"\"\n1,\"say \"\"hi\"\"\""), CsvTable(Rows{{"id", "text"}, {""}, {"1", "say \"hi\""}}));
    EXPECT_FALSE(owned == CsvTable(Rows{{"id", "text"}}));
    EXPECT_FALSE(owned == (Rows{{"id", "text"}, {}, {""}, {"1", "say"}}));
    EXPECT_FALSE(owned[0] == (CsvRow{"id"}));
}

TEST(CsvTable, CellsOfEveryLengthAtTheEndOfTheText) {
    // Short cells are copied in fixed-size moves: the last cell of a text
    // must come out whole at every length, plain or quoted.
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string cell(length, 'x');
        EXPECT_EQ(CsvTable::Parse("p," + cell), (Rows{{"p", cell}})) << length;
        // Ends the text with a doubled quote and the closing quote, so unescaping also runs up to
        // the last byte.
        EXPECT_EQ(CsvTable::Parse("p,\"" + cell + "\"\"\""), (Rows{{"p", cell + "\""}})) << length;
        EXPECT_EQ(CsvTable::Parse(cell + ",q"), (Rows{{cell, "q"}})) << length;
    }
}

TEST(CsvTable, OverLongRecordThrows) {
    EXPECT_THROW(CsvTable::Parse("a\n" + std::string(41000, 'x')), CSV::InvalidDataException);
}

} // namespace
} // namespace Tech::Vesk::Data
