#pragma once
// CsvTable: rows of CSV cells held as one text buffer, the cells' texts back
// to back (trimmed and unescaped), plus where each cell ends: a parsed table
// costs at most the size of its text and four bytes per cell, and a cell's
// string is made only when a caller asks for one. Rows are read as
// CsvRowView (cells as std::string_view).
//
//   CsvTable rows = CsvTable::Parse(text);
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
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tech::Vesk::Data {

/// One row as owned strings: what AddLine takes and ToRows gives.
using CsvRow = std::vector<std::string>;

/// An allocator whose resize leaves new bytes uninitialised, so a buffer
/// can be sized for what will be written without first zeroing it.
template <class T>
struct CsvUninitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = CsvUninitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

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

    CsvRowView() = default;

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    /// Cell `i` (i < size()).
    std::string_view operator[](std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return {base_ + begin, ends_[i] - begin};
    }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    /// The cells as owned strings.
    CsvRow ToRow() const { return CsvRow(begin(), end()); }

    friend bool operator==(const CsvRowView& a, const CsvRowView& b);
    friend bool operator==(const CsvRowView& a, const CsvRow& b);

private:
    friend class CsvTable;
    // Each cell ends where the next begins, counted from the row's first byte.
    CsvRowView(const char* base, std::span<const std::uint32_t> ends) : base_(base), ends_(ends) {}

    const char* base_ = nullptr;
    std::span<const std::uint32_t> ends_;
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

    /// The records of a CSV text (CSV::CsvReader's grammar). Throws
    /// CSV::InvalidDataException for an over-long record.
    static CsvTable Parse(std::string_view text);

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
        std::size_t base = 0;      // the row's first byte in text_
        std::size_t firstCell = 0; // index into ends_; the row ends where the next begins
    };
    std::size_t cellsEnd(std::size_t row) const {
        return row + 1 < rows_.size() ? rows_[row + 1].firstCell : ends_.size();
    }

    // Rows lie in buffer order, so dropping the last rows drops their bytes.
    std::vector<char, CsvUninitAllocator<char>> text_;
    std::vector<std::uint32_t> ends_;
    std::vector<Row> rows_;
};

} // namespace Tech::Vesk::Data
