#include "lite/data/CSVData.h"

#include <string>

#include "lite/data/CsvReader.h"
#include "lite/data/CsvWriter.h"
#include "lite/data/WhiteSpace.h"
#include "lite/data/utils/StringUtils.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Data {

using Logger::Log;

namespace {

std::string decodeUtf8(std::span<const std::uint8_t> data) {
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

void CSVData::init(std::optional<std::vector<CsvRow>> rows, int startLine, int columnNameLine) {
    if (rows) data_ = std::move(*rows);
    if (columnNameLine >= 0) ParseColumnName(columnNameLine);
    if (startLine >= 0) startLine_ = startLine;
}

void CSVData::ParseColumnName(int n) {
    const CsvRow* names = row(n);
    if (!names) return;
    for (std::size_t i = 0; i < names->size(); ++i) {
        std::string_view name = TrimWhiteSpace((*names)[i]);
        if (name.empty()) continue;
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

int CSVData::AddLine(CsvRow values) {
    data_.push_back(std::move(values));
    return static_cast<int>(data_.size()) - 1 - startLine_;
}

void CSVData::ClearLines() {
    const std::size_t keep = startLine_ > 0 ? static_cast<std::size_t>(startLine_) : 0;
    data_.resize(keep);
}

const CsvRow* CSVData::row(int n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= data_.size()) return nullptr;
    return &data_[static_cast<std::size_t>(n)];
}

const std::string* CSVData::cell(int x, int y) const {
    const CsvRow* line = GetLine(x);
    if (!line || y < 0 || static_cast<std::size_t>(y) >= line->size()) return nullptr;
    return &(*line)[static_cast<std::size_t>(y)];
}

std::optional<std::string> CSVData::GetValue(int x, int y) const {
    const std::string* value = cell(x, y);
    if (!value) return std::nullopt;
    return *value;
}

std::int32_t CSVData::GetInt(int x, int y) const {
    const std::string* value = cell(x, y);
    return value ? Utils::StringUtils::ToInt(*value, 0) : 0;
}

float CSVData::GetFloat(int x, int y) const {
    const std::string* value = cell(x, y);
    return value ? Utils::StringUtils::ToFloat(*value, 0.0f) : 0.0f;
}

double CSVData::GetDouble(int x, int y) const {
    const std::string* value = cell(x, y);
    return value ? Utils::StringUtils::ToDouble(*value, 0.0) : 0.0;
}

std::optional<std::vector<CsvRow>> CSVData::ParseCSV(std::optional<std::string_view> str) {
    if (!str) return std::nullopt;
    std::vector<CsvRow> rows;
    CSV::CsvReader reader(*str);
    while (reader.ReadNextRecord()) rows.push_back(reader.Record());
    return rows;
}

std::vector<CsvRow> CSVData::ParseCSV(std::span<const std::uint8_t> data) {
    const std::string text = decodeUtf8(data);
    return *ParseCSV(std::string_view(text));
}

std::string CSVData::BuildCSV(const std::vector<CsvRow>& data) {
    std::string out;
    CSV::CsvWriter writer(out);
    for (const CsvRow& line : data) writer.WriteRecord(line);
    return out;
}

} // namespace Tech::Vesk::Data
