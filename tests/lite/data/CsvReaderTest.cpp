/*
 * Pins down the CSV reader's grammar and length limit, and the writer's quoting. Literal tables
 * and random texts go through readAll, which drains one reader into owned rows; the random texts
 * are also parsed by a plain reference parser kept here, and the two results must match. The
 * long-record cases build texts from exact counts of UTF-16 units, because the limit depends on
 * units and on where a record starts in the buffer, not on bytes. The writer cases mirror the
 * grammar: a cell is quoted where reading it back bare would change it.
 */
#include "lite/data/CsvReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lite/data/CSVData.h"
#include "lite/data/CsvWriter.h"

namespace Tech::Vesk::Data::CSV {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Stops at the first false from ReadNextRecord, so skipped blank lines leave no row. An exception
// from the reader passes straight through and the rows read so far are lost; the long-record cases
// rely on that.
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
    // Rows hold what is left after trimming and unquoting. Text after a closing quote turns the
    // whole cell raw: "a"b , c gives the cell "a"b with its quotes, trimmed of spaces only, and
    // then c.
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
    // One unit is kept back for the LF. For 32768 units of surrogate pairs, 32767 / 2 gives 16383
    // pairs, the next loop adds one x for the remainder, and the bytes come to 16383 * 4 + 1 + 1 =
    // 65534.
    for (std::int64_t i = 0; i < (units - 1) / unitWidth; ++i) out += unit;
    for (std::int64_t i = 0; i < (units - 1) % unitWidth; ++i) out += 'x';
    return out + "\n";
}

struct LengthCase {
    const char* name;
    std::string text;
    std::string error; // empty: the text reads
};

// The line is the record's number counted from 1, skipped lines included. The message is compared
// in full, so it must match the reader's letter for letter, and it names 32768 even though a
// longer record can still fit.
std::string overLong(int line) {
    return "CSV line #" + std::to_string(line) + " length exceedes buffer size (32768)";
}

// `count` records of 20 UTF-16 units each, 39 bytes each.
std::string shortRecords(int count) {
    std::string out;
    // Nineteen two-byte characters and the LF. Bytes and units differ on purpose: a reader that
    // tracked its position in bytes would accept and refuse other records than the cases expect.
    for (int i = 0; i < count; ++i) out += record(20, "é");
    return out;
}

TEST(CsvReader, LongRecordsTable) {
    const std::string err3 = overLong(3);
    const std::string err2 = overLong(2);
    // The edge lies at 40960 units: 248 records take 248 * 20 = 4960, and 4960 + 36000 just fits,
    // while 249 records give 40980 and fail. After 2297 records the position is 45940 = 40960 +
    // 4980, the same place one turn later, so it fails again. The 20480 lead bytes count 40960
    // units, and the LF makes 40961.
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
        // Where the ring stands depends on the exact units of every record before.
        {"36000 units fit after 248 records of 20 units", shortRecords(248) + record(36000), ""},
        {"36000 units no longer fit after 249", shortRecords(249) + record(36000), overLong(250)},
        {"36000 units no longer fit after 2297 (a refill later)", shortRecords(2297) + record(36000), overLong(2298)},
        {"36000 units fit again after 2458", shortRecords(2458) + record(36000), ""},
        {"four-byte lead bytes that are not UTF-8 count two units", record(10) + std::string(20480, '\xF0') + "\n",
         err2},
    };
    for (const auto& c : cases) {
        // These cases show only that the text reads without an exception; the rows themselves are
        // not compared.
        if (c.error.empty()) {
            EXPECT_NO_THROW(readAll(c.text)) << c.name;
            continue;
        }
        // Caught by hand because the message matters as well as the type: it carries the number of
        // the record that did not fit.
        try {
            readAll(c.text);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const InvalidDataException& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.name;
        }
    }
}

// The grammar read one byte at a time, to check the word-at-a-time reader.
Rows readByteByByte(std::string_view t) {
    auto endsCell = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
    // Strips spaces only, so a tab at the end of a cell stays. The bound at first keeps a cell
    // made of nothing but spaces from running back into the one before it.
    auto trimmedEnd = [&](std::size_t first, std::size_t end) {
        while (end > first && t[end - 1] == ' ') --end;
        return end;
    };
    Rows rows;
    std::size_t i = 0;
    const std::size_t n = t.size();
    while (i < n) {
        std::vector<std::string> row;
        // Lives outside the cell loop because the blank-line check after the loop needs the state
        // of the last cell.
        bool quoted = false;
        for (bool more = true; more;) {
            while (i < n && t[i] == ' ') ++i;
            const std::size_t first = i;
            std::string cell;
            quoted = false;
            if (i < n && t[i] == '"') {
                // Looks for the closing quote, turning each doubled quote into one. If none comes,
                // j reaches n and the cell keeps all that was collected: "ab"" ends as ab" because
                // its last two quotes count as a doubled one.
                std::size_t j = i + 1;
                bool closed = false;
                for (; j < n; ++j) {
                    if (t[j] != '"') {
                        cell += t[j];
                    } else if (j + 1 < n && t[j + 1] == '"') {
                        cell += '"';
                        ++j;
                    } else {
                        closed = true;
                        break;
                    }
                }
                quoted = true;
                if (closed) {
                    // Steps past the closing quote, then over spaces, which are allowed before the
                    // separator or line end.
                    ++j;
                    while (j < n && t[j] == ' ') ++j;
                    if (j < n && !endsCell(t[j])) { // text after the closing quote
                        while (j < n && !endsCell(t[j])) ++j;
                        // Drops the unescaped text and takes the source again from the opening
                        // quote. This scan ignores quotes, so in "a" "b" ,c the cell runs to the
                        // comma and becomes "a" "b".
                        cell = std::string(t.substr(first, trimmedEnd(first, j) - first));
                        quoted = false;
                    }
                }
                i = j;
            } else {
                while (i < n && !endsCell(t[i])) ++i;
                cell = std::string(t.substr(first, trimmedEnd(first, i) - first));
            }
            row.push_back(cell);
            if (i >= n) {
                more = false;
            } else if (t[i] == ',') {
                // A comma as the last byte still opens an empty cell. The loop would find nothing
                // left to read, so the cell is added here: a, gives a and an empty cell.
                if (++i == n) {
                    row.emplace_back();
                    more = false;
                }
            } else {
                // CR LF is one line end, and a CR alone is one too. In a CR CR LF b the first CR
                // ends a, and the pair then ends an empty record.
                if (t[i] == '\r' && i + 1 < n && t[i + 1] == '\n') ++i;
                ++i;
                more = false;
            }
        }
        // Drops a record whose single cell is empty and unquoted, which is what an empty or blank
        // line gives. A lone pair of quotes is kept because quoted is set, and a line with just a
        // comma is kept because it has two cells.
        if (!(row.size() == 1 && !quoted && row[0].empty())) rows.push_back(row);
    }
    return rows;
}

TEST(CsvReader, AgreesWithAByteByByteReadingOnRandomTexts) {
    // Pieces that end cells and records at every offset of an eight-byte
    // word, malformed quoting included.
    const std::vector<std::string> pieces{"a",  "bb", " ",  "  ",  ",",  "\"", "\"\"", "\r", "\n",
                                          "\r\n", "é",  "😀", "\t", "xxxxxxxxx", "\"q,\nq\""};
    // The fixed seed gives the same texts on each run, so a failure can be repeated. A text has at
    // most 39 pieces of at most 9 bytes, 351 in all, far too short to meet the length limit.
    std::mt19937 rng(424242);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t count = rng() % 40;
        for (std::size_t i = 0; i < count; ++i) text += pieces[rng() % pieces.size()];
        const Rows expected = readByteByByte(text);
        EXPECT_EQ(readAll(text), expected) << text;
        // CSVData::ParseCSV is held to the same reference rows, so both entry points must agree on
        // malformed quoting too.
        EXPECT_EQ(CSVData::ParseCSV(std::string_view(text)), expected) << text;
    }
}

// The error belongs to the call that reaches the long record: building the reader and reading the
// first record both succeed although the text already holds the long one.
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

// Spaces at either end force quotes because the reader would trim them; tabs and inner spaces do
// not. A single empty cell is written as two quotes, since a bare line end would be skipped on
// reading, while a record without cells is just that line end. Two empty cells need no quotes: the
// comma already keeps the record.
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
