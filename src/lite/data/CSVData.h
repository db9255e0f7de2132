#pragma once
// CSVData: a table parsed from CSV text. Every parsed row is kept in file
// order in Data; the first StartLine rows are not data (titles, column
// names, comments) and data line n is Data[StartLine + n]. Column names come
// from one header row. Cell queries never fail: a missing line, cell or
// column gives none or 0 (an unknown column name also logs an error).
//
//   CSVData table(text, 2, 0);                 // row 0 names the columns, data from row 2
//   int hp = table.GetInt(0, "hp");
//
// Parsing fails only for an over-long record: CSV::InvalidDataException
// reaches the caller of the constructor or of ParseCSV.
//
// The rows are a CsvTable: the parsed text and the place of each cell, so a
// cell's string is made when GetValue asks for it and the typed getters read
// the text in place.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lite/data/CsvTable.h"

namespace Tech::Vesk::Data {

/// A CSV table with column names and a count of leading non-data rows.
class CSVData {
public:
    /// Empty table: no rows, no columns, StartLine 0.
    CSVData() = default;
    /// Parses `str` (none gives a table without rows); `columnNameLine` >= 0
    /// takes the column names from that row; `startLine` >= 0 sets StartLine.
    CSVData(std::optional<std::string_view> str, int startLine, int columnNameLine);
    /// The same on UTF-8 bytes; a leading byte order mark is dropped.
    CSVData(std::span<const std::uint8_t> data, int startLine, int columnNameLine);

    /// Maps every cell of row `n` that is not blank (trimmed) to its index; a
    /// later cell of the same name wins. Nothing when there is no row `n`.
    void ParseColumnName(int n);
    /// The column names in the order they were first seen.
    const std::vector<std::string>& ColumnsName() const { return columnOrder_; }
    /// Column name -> column index.
    const std::map<std::string, int, std::less<>>& Columns() const { return columns_; }
    /// The column index of `name`; -1 for an empty name, and -1 after the
    /// error "Cannot find CVS column : " + name for a name that is not a column.
    int ColumnNo(std::string_view name) const;

    /// Number of data lines: rows - StartLine (0 when there are no rows).
    int Length() const;
    /// Number of leading rows that are not data (default 0).
    int StartLine() const { return startLine_; }
    void SetStartLine(int startLine) { startLine_ = startLine; }
    /// Every row, header rows included.
    const CsvTable& Data() const { return data_; }
    CsvTable& Data() { return data_; }
    void SetData(CsvTable data) { data_ = std::move(data); }

    /// Appends a copy of the row and returns its data line number.
    int AddLine(const CsvRow& values);
    /// Data line `n`, or none when there is none. Valid until the rows change.
    CsvRowPtr GetLine(int n) const { return row(startLine_ + n); }
    /// Row `n` counted from the very first row, or none when there is none.
    CsvRowPtr GetDataLine(int n) const { return row(n); }
    /// Keeps the first StartLine rows (padding with empty rows) and drops every data line.
    void ClearLines();

    /// The cell at data line `x`, column `y`; none when there is no such cell.
    std::optional<std::string> GetValue(int x, int y) const;
    std::optional<std::string> GetValue(int x, std::string_view name) const { return GetValue(x, ColumnNo(name)); }
    /// Same as GetValue.
    std::optional<std::string> GetString(int x, int y) const { return GetValue(x, y); }
    std::optional<std::string> GetString(int x, std::string_view name) const { return GetValue(x, name); }
    /// The cell as a decimal 32-bit integer (sign and surrounding white space
    /// allowed); 0 for a missing cell or one that does not parse.
    std::int32_t GetInt(int x, int y) const;
    std::int32_t GetInt(int x, std::string_view name) const { return GetInt(x, ColumnNo(name)); }
    /// The cell as a float in the invariant format; 0 when missing or not a number.
    float GetFloat(int x, int y) const;
    float GetFloat(int x, std::string_view name) const { return GetFloat(x, ColumnNo(name)); }
    /// The cell as a double in the invariant format; 0 when missing or not a number.
    double GetDouble(int x, int y) const;
    double GetDouble(int x, std::string_view name) const { return GetDouble(x, ColumnNo(name)); }

    /// BuildCSV(Data()).
    std::string ToCSVData() const { return BuildCSV(data_); }

    /// The rows of CSV text; none for none.
    static std::optional<CsvTable> ParseCSV(std::optional<std::string_view> str);
    /// The rows of UTF-8 bytes; a leading byte order mark is dropped.
    static CsvTable ParseCSV(std::span<const std::uint8_t> data);
    /// CSV text of the rows: "," between cells, LF after every row, quotes only where needed.
    static std::string BuildCSV(const CsvTable& data);
    static std::string BuildCSV(const std::vector<CsvRow>& data);

private:
    void init(std::optional<CsvTable> rows, int startLine, int columnNameLine);
    CsvRowPtr row(int n) const;
    std::optional<std::string_view> cell(int x, int y) const;

    std::map<std::string, int, std::less<>> columns_;
    std::vector<std::string> columnOrder_;
    CsvTable data_;
    int startLine_ = 0;
};

} // namespace Tech::Vesk::Data
