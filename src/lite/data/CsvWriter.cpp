#include "lite/data/CsvWriter.h"

namespace Tech::Vesk::Data::CSV {

bool CsvWriter::NeedsQuotes(std::string_view cell) {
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

void CsvWriter::WriteRecord(std::span<const std::string> cells) {
    // A lone empty cell written as nothing would be an empty line, which
    // reading skips; quoted, it reads back as one empty cell.
    if (cells.size() == 1 && cells[0].empty()) {
        out_->append("\"\"\n");
        return;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out_->push_back(Delimiter);
        WriteField(cells[i]);
    }
    out_->push_back('\n');
}

} // namespace Tech::Vesk::Data::CSV
