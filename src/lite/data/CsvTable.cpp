#include "lite/data/CsvTable.h"

#include <algorithm>
#include <cstring>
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

namespace {

// Upper bounds of a text's records and cells: every record ends at a line
// break (LF, CR LF or a lone CR) or at the end of the text, and every
// further cell follows a comma.
struct Bounds {
    std::size_t rows = 1;
    std::size_t cells = 1;
};

Bounds bounds(std::string_view text) {
    Bounds out;
    if (text.empty()) return out;
    const std::size_t last = text.size() - 1;
    // Byte-wide counters over blocks short enough not to wrap: the loop
    // compiles to vector code. A CR counts where no LF follows it.
    constexpr std::size_t kBlock = 255;
    for (std::size_t done = 0; done < last; done += kBlock) {
        const std::size_t end = std::min(last, done + kBlock);
        std::uint8_t breaks = 0;
        std::uint8_t commas = 0;
        for (std::size_t i = done; i < end; ++i) {
            const auto lf = static_cast<std::uint8_t>(text[i] == '\n');
            const auto cr = static_cast<std::uint8_t>(text[i] == '\r');
            breaks += lf + (cr & static_cast<std::uint8_t>(text[i + 1] != '\n'));
            commas += static_cast<std::uint8_t>(text[i] == CSV::CsvReader::Delimiter);
        }
        out.rows += breaks;
        out.cells += breaks + commas;
    }
    const char end = text[last];
    out.rows += end == '\n' || end == '\r';
    out.cells += end == '\n' || end == '\r' || end == CSV::CsvReader::Delimiter;
    return out;
}

// Gives back the capacity of a guess that was more than twice too high.
template <class V>
void fit(V& v) {
    if (v.size() < v.capacity() / 2) v.shrink_to_fit();
}

// Room past the last byte for copying a short cell as one 16-byte move.
constexpr std::size_t kSlack = 16;

} // namespace

CsvTable CsvTable::Parse(std::string_view text) {
    CsvTable table;
    const Bounds most = bounds(text);
    table.rows_.reserve(most.rows);
    table.ends_.reserve(most.cells);
    // Cells are never longer than the text they come from.
    table.text_.resize(text.size() + kSlack);
    char* const out = table.text_.data();
    std::size_t used = 0;

    CSV::CsvReader reader(text);
    while (reader.ReadNextRecord()) {
        const std::size_t base = used;
        table.rows_.push_back(Row{base, table.ends_.size()});
        for (const CSV::CsvReader::Field& field : reader.Fields()) {
            std::size_t length = field.end - field.begin;
            if (length <= kSlack && field.begin + kSlack <= text.size())
                std::memcpy(out + used, text.data() + field.begin, kSlack);
            else
                std::memcpy(out + used, text.data() + field.begin, length);
            if (field.escaped) length = CSV::CsvReader::UnescapeQuotes(out + used, length);
            used += length;
            // The reader refuses records of 4 GiB or more, so this fits.
            table.ends_.push_back(static_cast<std::uint32_t>(used - base));
        }
    }
    table.text_.resize(used);
    fit(table.text_);
    fit(table.ends_);
    fit(table.rows_);
    return table;
}

CsvRowView CsvTable::operator[](std::size_t i) const {
    const Row& row = rows_[i];
    return CsvRowView(text_.data() + row.base, std::span(ends_).subspan(row.firstCell, cellsEnd(i) - row.firstCell));
}

void CsvTable::Add(std::span<const std::string> cells) {
    std::size_t bytes = 0;
    for (const std::string& cell : cells) bytes += cell.size();
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("CSV row of " + std::to_string(bytes) + " bytes: rows hold less than 4 GiB");
    const std::size_t base = text_.size();
    rows_.push_back(Row{base, ends_.size()});
    for (const std::string& cell : cells) {
        text_.insert(text_.end(), cell.begin(), cell.end());
        ends_.push_back(static_cast<std::uint32_t>(text_.size() - base));
    }
}

void CsvTable::Resize(std::size_t rows) {
    if (rows < rows_.size()) {
        const Row first = rows_[rows];
        text_.resize(first.base);
        ends_.resize(first.firstCell);
        rows_.resize(rows);
        return;
    }
    rows_.resize(rows, Row{text_.size(), ends_.size()});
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
