/*
 * Appends a cell to the output string, raw or quoted as NeedsQuotes decides.
 */
#include "lite/data/CsvWriter.h"

namespace Tech::Vesk::Data::CSV {

bool CsvWriter::NeedsQuotes(std::string_view cell) {
    // Must come first, as front() and back() are undefined on an empty view.
    if (cell.empty()) return false;
    if (cell.front() == ' ' || cell.back() == ' ') return true;
    return cell.find_first_of("\",\r\n") != std::string_view::npos;
}

void CsvWriter::WriteField(std::string_view cell) {
    if (!NeedsQuotes(cell)) {
        out_->append(cell);
        return;
    }
    out_->push_back('"');
    for (char c : cell) {
        if (c == '"') out_->push_back('"');
        out_->push_back(c);
    }
    out_->push_back('"');
}

} // namespace Tech::Vesk::Data::CSV
