/*
 * Turns CSV text or UTF-8 bytes into a table of rows, looks up cells by data line and column, and
 * writes rows back as CSV text. Construction parses first, then reads the column names from a
 * header row, then sets the count of leading rows to skip. Cell getters add that count to the line
 * number, fetch the row with a bounds check and convert the text in place. Lookups by name first
 * become a column index, where -1 leads to the same result as a missing cell.
 */
#include "lite/data/CSVData.h"

#include <string>

#include "lite/data/CsvWriter.h"
#include "lite/data/WhiteSpace.h"
#include "lite/data/utils/StringUtils.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Data {

using Logger::Log;

namespace {

std::string decodeUtf8(std::span<const std::uint8_t> data) {
    // Without this the mark would stay in front of the first cell and, in a header row, become
    // part of the first column's name.
    if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) data = data.subspan(3);
    return Utils::StringUtils::FromBytes(data);
}

} // namespace

CSVData::CSVData(std::optional<std::string_view> str, int startLine, int columnNameLine) {
    init(ParseCSV(str), startLine, columnNameLine);
}

CSVData::CSVData(std::span<const std::uint8_t> data, int startLine, int columnNameLine) {
    init(ParseCSV(data), startLine, columnNameLine);
}

// The rows must be stored before the names are read, as ParseColumnName looks them up in data_. It
// counts from the very first row, so startLine_ may be set afterwards. A negative argument skips
// its step.
void CSVData::init(std::optional<CsvTable> rows, int startLine, int columnNameLine) {
    if (rows) data_ = std::move(*rows);
    if (columnNameLine >= 0) ParseColumnName(columnNameLine);
    if (startLine >= 0) startLine_ = startLine;
}

void CSVData::ParseColumnName(int n) {
    const CsvRowPtr names = row(n);
    if (!names) return;
    for (std::size_t i = 0; i < names->size(); ++i) {
        std::string_view name = TrimWhiteSpace((*names)[i]);
        if (name.empty()) continue;
        // For a header "id,hp,id" the map ends with id at 2 and hp at 1, while columnOrder_ holds
        // id, hp without a repeat.
        auto [it, added] = columns_.try_emplace(std::string(name), static_cast<int>(i));
        if (added) columnOrder_.emplace_back(name);
        else it->second = static_cast<int>(i);
    }
}

int CSVData::ColumnNo(std::string_view name) const {
    if (name.empty()) return -1;
    auto it = columns_.find(name);
    if (it != columns_.end()) return it->second;
    Log::Error("Cannot find CVS column : " + std::string(name));
    return -1;
}

int CSVData::Length() const {
    return data_.empty() ? 0 : static_cast<int>(data_.size()) - startLine_;
}

int CSVData::AddLine(const CsvRow& values) {
    data_.Add(values);
    // The last row's index less the header rows: if the append makes 5 rows and StartLine is 2,
    // the new line is 4 - 2 = 2, which GetLine accepts.
    return static_cast<int>(data_.size()) - 1 - startLine_;
}

void CSVData::ClearLines() {
    // A negative StartLine counts as 0, so it cannot turn into a huge size in the cast.
    const std::size_t keep = startLine_ > 0 ? static_cast<std::size_t>(startLine_) : 0;
    data_.Resize(keep);
}

CsvRowPtr CSVData::row(int n) const {
    // The sign is tested before the cast, since a negative n would become a large unsigned index.
    if (n < 0 || static_cast<std::size_t>(n) >= data_.size()) return {};
    return CsvRowPtr(data_[static_cast<std::size_t>(n)]);
}

// The view points into the table's text, so it must be used or copied before the rows change. The
// y < 0 test also catches the -1 that ColumnNo gives for an unknown name.
std::optional<std::string_view> CSVData::cell(int x, int y) const {
    const CsvRowPtr line = GetLine(x);
    if (!line || y < 0 || static_cast<std::size_t>(y) >= line->size()) return std::nullopt;
    return (*line)[static_cast<std::size_t>(y)];
}

std::optional<std::string> CSVData::GetValue(int x, int y) const {
    const std::optional<std::string_view> value = cell(x, y);
    if (!value) return std::nullopt;
    return std::string(*value);
}

std::int32_t CSVData::GetInt(int x, int y) const {
    const std::optional<std::string_view> value = cell(x, y);
    return value ? Utils::StringUtils::ToInt(*value, 0) : 0;
}

float CSVData::GetFloat(int x, int y) const {
    const std::optional<std::string_view> value = cell(x, y);
    return value ? Utils::StringUtils::ToFloat(*value, 0.0f) : 0.0f;
}

double CSVData::GetDouble(int x, int y) const {
    const std::optional<std::string_view> value = cell(x, y);
    return value ? Utils::StringUtils::ToDouble(*value, 0.0) : 0.0;
}

std::optional<CsvTable> CSVData::ParseCSV(std::optional<std::string_view> str) {
    // None stays distinct from empty text, and init then leaves data_ as it was.
    if (!str) return std::nullopt;
    return CsvTable::Parse(*str);
}

CsvTable CSVData::ParseCSV(std::span<const std::uint8_t> data) { return CsvTable::Parse(decodeUtf8(data)); }

namespace {

// One body serves both the parsed table and plain row vectors; it only needs iteration and rows
// that WriteRecord accepts.
template <class Rows>
std::string buildCSV(const Rows& rows) {
    std::string out;
    CSV::CsvWriter writer(out);
    for (const auto& row : rows) writer.WriteRecord(row);
    return out;
}

} // namespace

std::string CSVData::BuildCSV(const CsvTable& data) { return buildCSV(data); }

std::string CSVData::BuildCSV(const std::vector<CsvRow>& data) { return buildCSV(data); }

} // namespace Tech::Vesk::Data
