#pragma once
// CsvTable: rows of CSV cells held as one text buffer plus the place of
// every cell in it, so a parsed table costs a copy of its text and eight
// bytes per cell, and a cell's string is made only when a caller asks for
// one. Rows are read as CsvRowView (cells as std::string_view).
//
//   CsvTable rows = CsvTable::Parse(std::move(text));
//   for (CsvRowView row : rows)
//       if (!row.empty()) use(row[0]);
//
// Views stay valid until the table changes (Add, Resize, assignment). The
// container protocol (begin, end, size, empty, []) keeps its standard
// spelling so that range-for and the standard algorithms work.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Data {

/// One row as owned strings: what AddLine takes and ToRows gives.
using CsvRow = std::vector<std::string>;

/// Random-access iterator over a container read by index; it yields values
/// (views), not references.
template <class Container, class Value>
class CsvIndexIterator {
public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using reference = Value;

    CsvIndexIterator() = default;
    CsvIndexIterator(const Container* container, std::size_t index) : container_(container), index_(index) {}

    Value operator*() const { return (*container_)[index_]; }
    Value operator[](difference_type n) const { return (*container_)[index_ + static_cast<std::size_t>(n)]; }
    CsvIndexIterator& operator++() { return *this += 1; }
    CsvIndexIterator operator++(int) { auto old = *this; ++*this; return old; }
    CsvIndexIterator& operator--() { return *this -= 1; }
    CsvIndexIterator operator--(int) { auto old = *this; --*this; return old; }
    CsvIndexIterator& operator+=(difference_type n) { index_ += static_cast<std::size_t>(n); return *this; }
    CsvIndexIterator& operator-=(difference_type n) { index_ -= static_cast<std::size_t>(n); return *this; }
    friend CsvIndexIterator operator+(CsvIndexIterator it, difference_type n) { return it += n; }
    friend CsvIndexIterator operator+(difference_type n, CsvIndexIterator it) { return it += n; }
    friend CsvIndexIterator operator-(CsvIndexIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const CsvIndexIterator& a, const CsvIndexIterator& b) {
        return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const CsvIndexIterator& a, const CsvIndexIterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const CsvIndexIterator& a, const CsvIndexIterator& b) { return a.index_ <=> b.index_; }

private:
    const Container* container_ = nullptr;
    std::size_t index_ = 0;
};

/// The cells of one row of a CsvTable.
class CsvRowView {
public:
    using value_type = std::string_view;
    using iterator = CsvIndexIterator<CsvRowView, std::string_view>;
    using const_iterator = iterator;

    /// Where a cell lies, counted from its row's first byte.
    struct Cell {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };

    CsvRowView() = default;

    std::size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    /// Cell `i` (i < size()).
    std::string_view operator[](std::size_t i) const { return {base_ + cells_[i].offset, cells_[i].length}; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    /// The cells as owned strings.
    CsvRow ToRow() const { return CsvRow(begin(), end()); }

    friend bool operator==(const CsvRowView& a, const CsvRowView& b);
    friend bool operator==(const CsvRowView& a, const CsvRow& b);

private:
    friend class CsvTable;
    CsvRowView(const char* base, std::span<const Cell> cells) : base_(base), cells_(cells) {}

    const char* base_ = nullptr;
    std::span<const Cell> cells_;
};

/// A row of a table, or none; used like a pointer to the row.
///
///   if (CsvRowPtr line = table.GetLine(0)) use((*line)[0], line->size());
class CsvRowPtr {
public:
    CsvRowPtr() = default;
    explicit CsvRowPtr(CsvRowView row) : row_(row), present_(true) {}

    explicit operator bool() const { return present_; }
    /// The row; only when there is one.
    const CsvRowView& operator*() const { return row_; }
    const CsvRowView* operator->() const { return &row_; }

    friend bool operator==(const CsvRowPtr& p, std::nullptr_t) { return !p.present_; }

private:
    CsvRowView row_;
    bool present_ = false;
};

/// Rows of cells in one text buffer.
class CsvTable {
public:
    using value_type = CsvRowView;
    using iterator = CsvIndexIterator<CsvTable, CsvRowView>;
    using const_iterator = iterator;

    CsvTable() = default;
    /// A table holding copies of `rows`.
    explicit CsvTable(const std::vector<CsvRow>& rows);

    /// The records of a CSV text (CSV::CsvReader's grammar), keeping `text`
    /// as the buffer. Throws CSV::InvalidDataException for an over-long record.
    static CsvTable Parse(std::string text);

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    /// Row `i` (i < size()).
    CsvRowView operator[](std::size_t i) const;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    /// Appends a row with copies of `cells`. Throws std::length_error for a
    /// row of 4 GiB or more.
    void Add(std::span<const std::string> cells);
    /// Keeps the first `rows` rows, or appends rows without cells up to `rows`.
    void Resize(std::size_t rows);
    /// Every row as owned strings.
    std::vector<CsvRow> ToRows() const;

    friend bool operator==(const CsvTable& a, const CsvTable& b);
    friend bool operator==(const CsvTable& a, const std::vector<CsvRow>& b);

private:
    struct Row {
        std::size_t base = 0;      // byte of text_ where the row's cells are counted from
        std::size_t firstCell = 0; // index into cells_; the row ends where the next begins
    };
    std::size_t cellsEnd(std::size_t row) const {
        return row + 1 < rows_.size() ? rows_[row + 1].firstCell : cells_.size();
    }

    // Rows are kept in buffer order: each row's base and first cell are at
    // or after those of the row before, so dropping the tail drops its bytes.
    std::string text_;
    std::vector<CsvRowView::Cell> cells_;
    std::vector<Row> rows_;
};

} // namespace Tech::Vesk::Data
