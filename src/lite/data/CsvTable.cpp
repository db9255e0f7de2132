#include "lite/data/CsvTable.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "lite/data/CsvReader.h"

namespace Tech::Vesk::Data {

bool operator==(const CsvRowView& a, const CsvRowView& b) { return std::ranges::equal(a, b); }

bool operator==(const CsvRowView& a, const CsvRow& b) {
    return std::ranges::equal(a, b, [](std::string_view x, const std::string& y) { return x == y; });
}

CsvTable::CsvTable(const std::vector<CsvRow>& rows) {
    rows_.reserve(rows.size());
    for (const CsvRow& row : rows) Add(row);
}

CsvTable CsvTable::Parse(std::string text) {
    CsvTable table;
    table.text_ = std::move(text);
    char* const buffer = table.text_.data();
    // The reader scans the buffer while cells already passed are unescaped
    // in place behind it; a cell only ever shrinks.
    CSV::CsvReader reader(table.text_);
    while (reader.ReadNextRecord()) {
        const std::span<const CSV::CsvReader::Field> fields = reader.Fields();
        const std::size_t base = fields.front().begin;
        table.rows_.push_back(Row{base, table.cells_.size()});
        for (const CSV::CsvReader::Field& field : fields) {
            std::size_t length = field.end - field.begin;
            if (field.escaped) length = CSV::CsvReader::UnescapeQuotes(buffer + field.begin, length);
            // The reader refuses records of 4 GiB or more, so both fit.
            table.cells_.push_back(
                CsvRowView::Cell{static_cast<std::uint32_t>(field.begin - base), static_cast<std::uint32_t>(length)});
        }
    }
    return table;
}

CsvRowView CsvTable::operator[](std::size_t i) const {
    const Row& row = rows_[i];
    return CsvRowView(text_.data() + row.base,
                      std::span(cells_).subspan(row.firstCell, cellsEnd(i) - row.firstCell));
}

void CsvTable::Add(std::span<const std::string> cells) {
    std::size_t bytes = 0;
    for (const std::string& cell : cells) bytes += cell.size();
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("CSV row of " + std::to_string(bytes) + " bytes: rows hold less than 4 GiB");
    const std::size_t base = text_.size();
    rows_.push_back(Row{base, cells_.size()});
    for (const std::string& cell : cells) {
        cells_.push_back(CsvRowView::Cell{static_cast<std::uint32_t>(text_.size() - base),
                                          static_cast<std::uint32_t>(cell.size())});
        text_.append(cell);
    }
}

void CsvTable::Resize(std::size_t rows) {
    if (rows < rows_.size()) {
        const Row first = rows_[rows];
        text_.resize(first.base);
        cells_.resize(first.firstCell);
        rows_.resize(rows);
        return;
    }
    rows_.resize(rows, Row{text_.size(), cells_.size()});
}

std::vector<CsvRow> CsvTable::ToRows() const {
    std::vector<CsvRow> out;
    out.reserve(size());
    for (CsvRowView row : *this) out.push_back(row.ToRow());
    return out;
}

bool operator==(const CsvTable& a, const CsvTable& b) { return std::ranges::equal(a, b); }

bool operator==(const CsvTable& a, const std::vector<CsvRow>& b) {
    return std::ranges::equal(a, b, [](const CsvRowView& x, const CsvRow& y) { return x == y; });
}

} // namespace Tech::Vesk::Data
