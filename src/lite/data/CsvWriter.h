#pragma once
// CsvWriter: writes records as CSV text, "," between cells and one LF after
// every record. Cells are written as they are unless they hold a double
// quote, a comma, CR or LF, or begin or end with a space; those are quoted,
// with each double quote doubled, so CsvReader gives them back unchanged. A
// record of one empty cell is written as "" (an empty line would be skipped).

#include <ranges>
#include <string>
#include <string_view>

namespace Tech::Vesk::Data::CSV {

/// Appends CSV records to a text.
class CsvWriter {
public:
    /// The cell separator.
    static constexpr char Delimiter = ',';

    /// Writes into `out` (appending); `out` must outlive the writer.
    explicit CsvWriter(std::string& out) : out_(&out) {}

    /// Writes the cells (any sized range of texts) separated by ",", then
    /// LF; no cells give an empty line, one empty cell gives "".
    template <std::ranges::sized_range Cells>
    void WriteRecord(const Cells& cells) {
        // A lone empty cell written as nothing would be an empty line, which
        // reading skips; quoted, it reads back as one empty cell.
        if (std::ranges::size(cells) == 1 && std::string_view(*std::ranges::begin(cells)).empty()) {
            out_->append("\"\"\n");
            return;
        }
        bool first = true;
        for (const auto& cell : cells) {
            if (!first) out_->push_back(Delimiter);
            first = false;
            WriteField(cell);
        }
        out_->push_back('\n');
    }
    /// Writes one cell (without separator), quoted when it needs it.
    void WriteField(std::string_view cell);

    /// Whether `cell` must be quoted to read back unchanged.
    static bool NeedsQuotes(std::string_view cell);

private:
    std::string* out_;
};

} // namespace Tech::Vesk::Data::CSV
