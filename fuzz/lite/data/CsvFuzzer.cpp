// CSV tables: the reader against a plain reading of the grammar, and rows
// written with BuildCSV read back as the same rows. Records longer than the
// reader's buffer are refused exactly when they no longer fit its ring.
//
// Input: the CSV text; or, to reach past the buffer, 0x1F, two bytes n, a
// filler byte and a place byte, then the text, into which n % 1536 * 32
// copies of the filler are inserted at place / 256 of its length.

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/data/CSVData.h"
#include "lite/data/CsvReader.h"
#include "lite/data/Utf16Units.h"
#include "lite/data/utils/StringUtils.h"
#include "lite/data/utils/TextEncoding.h"

using namespace Tech::Vesk;
using Data::CSVData;
using Data::CsvRow;
using Data::CsvTable;
using Fuzz::Check;
using Fuzz::Quoted;

namespace {

struct Reference {
    std::vector<CsvRow> rows;
    std::int64_t longestRecord = 0; // in UTF-16 units as the reader counts them
};

// UTF-16 units of raw text: continuation bytes add none, four-byte leads two.
std::int64_t units(std::string_view text) {
    std::int64_t n = 0;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) == 0x80) continue;
        n += (b >= 0xF0 && b < 0xF8) ? 2 : 1;
    }
    return n;
}

bool endsCell(char c) { return c == ',' || c == '\r' || c == '\n'; }

// The grammar read one character at a time, without any of the reader's
// buffering or deferred cell texts.
Reference readPlainly(std::string_view text) {
    Reference ref;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const std::size_t recordStart = i;
        CsvRow row;
        bool onlyCellEmptyUnquoted = false;
        bool ended = false;
        while (!ended) {
            while (i < n && text[i] == ' ') ++i;
            const std::size_t first = i;
            std::string value;
            bool quoted = false;
            if (i < n && text[i] == '"') {
                quoted = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            value += '"';
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    value += text[i++];
                }
                if (closed) {
                    while (i < n && text[i] == ' ') ++i;
                    if (i < n && !endsCell(text[i])) {
                        // Text after the closing quote: the raw cell, quotes and all.
                        while (i < n && !endsCell(text[i])) ++i;
                        std::size_t end = i;
                        while (end > first && text[end - 1] == ' ') --end;
                        value = std::string(text.substr(first, end - first));
                        quoted = false;
                    }
                }
            } else {
                while (i < n && !endsCell(text[i])) ++i;
                std::size_t end = i;
                while (end > first && text[end - 1] == ' ') --end;
                value = std::string(text.substr(first, end - first));
            }
            if (row.empty()) onlyCellEmptyUnquoted = !quoted && value.empty();
            else onlyCellEmptyUnquoted = false;
            row.push_back(std::move(value));
            if (i >= n) {
                ended = true;
            } else if (text[i] == ',') {
                ++i;
                if (i >= n) {
                    row.emplace_back();
                    onlyCellEmptyUnquoted = false;
                    ended = true;
                }
            } else {
                if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
                ++i;
                ended = true;
            }
        }
        ref.longestRecord = std::max(ref.longestRecord, units(text.substr(recordStart, i - recordStart)));
        if (!(row.size() == 1 && onlyCellEmptyUnquoted)) ref.rows.push_back(std::move(row));
    }
    return ref;
}

template <class Rows>
std::string show(const Rows& rows) {
    std::string out;
    for (const auto& row : rows) {
        out += "[";
        for (std::size_t i = 0; i < row.size(); ++i) out += (i ? ", " : "") + Quoted(row[i]);
        out += "]\n";
    }
    return out;
}

// Fillers that make long cells, quoted runs, many cells or many lines, in
// one- to four-byte characters and bytes that are not UTF-8.
constexpr std::string_view kFillers[] = {"a", " ", "\"", "\"\"", ",", "\n", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF", "\r\n"};

std::string stretched(std::string_view input) {
    Fuzz::FuzzInput header(input.substr(1));
    const std::size_t copies = header.Bits(2) % 1536 * 32;
    const std::string_view filler = kFillers[header.Byte() % std::size(kFillers)];
    const std::size_t place = header.Byte();
    const std::string_view text = header.Rest();
    const std::size_t at = text.size() * place / 256;
    std::string out(text.substr(0, at));
    out.reserve(text.size() + copies * filler.size());
    for (std::size_t i = 0; i < copies; ++i) out += filler;
    out += text.substr(at);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string storage = input.starts_with('\x1f') ? stretched(input) : std::string(input);
    const std::string_view text = storage;
    const Reference ref = readPlainly(text);
    Check(Data::Utf16Units(text) == units(text), fmt::format("Utf16Units counted {} units, one by one {}", Data::Utf16Units(text), units(text)));

    // A record that outgrows the ring (its size and one refill) is refused.
    constexpr std::int64_t ring = Data::CSV::CsvReader::DefaultBufferSize + Data::CSV::CsvReader::RefillSize;

    std::optional<CsvTable> rows;
    try {
        rows = CSVData::ParseCSV(std::optional<std::string_view>(text));
    } catch (const Data::CSV::InvalidDataException&) {
        Check(ref.longestRecord > Data::CSV::CsvReader::DefaultBufferSize,
              fmt::format("a record of {} units was refused as too long", ref.longestRecord));
        return 0;
    }
    Check(rows.has_value(), "a text parsed to none");
    Check(ref.longestRecord <= ring, fmt::format("a record of {} units was read; the ring holds {}", ref.longestRecord, ring));
    Check(*rows == ref.rows,
          "rows differ from the plain reading of " + Quoted(text) + "\nreader:\n" + show(*rows) + "plain:\n" + show(ref.rows));

    // What BuildCSV writes reads back as the same rows (a row without cells
    // is an empty line, which reading skips).
    std::vector<CsvRow> kept;
    for (const auto& row : *rows)
        if (!row.empty()) kept.push_back(row.ToRow());
    const std::string written = CSVData::BuildCSV(*rows);
    try {
        const auto again = CSVData::ParseCSV(std::optional<std::string_view>(written));
        Check(again.has_value(), "written rows parsed to none");
        Check(*again == kept, "rows written as " + Quoted(written) + " read back as\n" + show(*again) +
                                  "instead of\n" + show(kept));
    } catch (const Data::CSV::InvalidDataException&) {
        // Quotes doubled by the writer can take a record past the limit.
        Check(readPlainly(written).longestRecord > Data::CSV::CsvReader::DefaultBufferSize,
              "written rows were refused as too long: " + Quoted(written));
    }

    // The byte form decodes UTF-8 (invalid sequences as U+FFFD) after an optional mark.
    std::string_view unmarked = text;
    if (unmarked.starts_with("\xEF\xBB\xBF")) unmarked.remove_prefix(3);
    const std::string decoded = Utils::TextEncoding::ValidUtf8(unmarked);
    std::optional<CsvTable> expected;
    try {
        expected = CSVData::ParseCSV(std::optional<std::string_view>(decoded));
    } catch (const Data::CSV::InvalidDataException&) {
    }
    std::optional<CSVData> table;
    try {
        table.emplace(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 1, 0);
    } catch (const Data::CSV::InvalidDataException&) {
    }
    Check(table.has_value() == expected.has_value(), "the byte form and its decoded text differ in refusing");
    if (!table) return 0;
    Check(table->Data() == *expected, "the byte form read other rows than its decoded text");
    // The getters on the first rows and the last (a stretched text has tens of thousands).
    for (int x = -1; x <= table->Length(); x = (x == 64 && table->Length() > 66) ? table->Length() - 1 : x + 1) {
        for (int y = -1; y < 4; ++y) {
            const std::optional<std::string> cell = table->GetValue(x, y);
            Check(table->GetInt(x, y) == (cell ? Utils::StringUtils::ToInt(*cell, 0) : 0), "GetInt of a cell");
            (void)table->GetDouble(x, y);
            (void)table->GetFloat(x, y);
        }
    }
    for (const std::string& name : table->ColumnsName()) Check(table->ColumnNo(name) >= 0, "a listed column has no number");
    return 0;
}
