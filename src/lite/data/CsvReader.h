#pragma once
// CsvReader: reads records from CSV text with "," between cells. Spaces
// (U+0020) around unquoted cells are trimmed; a cell whose first non-space
// character is a double quote runs to the matching quote ("" inside stands
// for one quote). Records end at LF, CR LF or a lone CR outside quotes; a
// record of one unquoted empty cell (an empty line) yields no row.
//
//   CsvReader reader(text);
//   while (reader.ReadNextRecord())
//       for (int i = 0; i < reader.FieldCount(); ++i) use(reader[i]);
//
// Record lengths are measured in UTF-16 code units, as other builds of the
// system measure them: a record of up to DefaultBufferSize units is always
// read; a longer one that no longer fits the reader's ring buffer
// (DefaultBufferSize + RefillSize units, refilled in blocks of at least
// RefillSize) throws InvalidDataException; so does a record of 4 GiB or
// more, which only bytes that are not UTF-8 can make. Cell texts are made
// only when asked for. The text must outlive the reader.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lite/core/Exception.h"

namespace Tech::Vesk::Data::CSV {

/// The CSV text cannot be read (an over-long record).
class InvalidDataException : public VeskException {
public:
    using VeskException::VeskException;
};

/// Forward-only reader of CSV records over a UTF-8 text.
class CsvReader {
public:
    /// Record length, in UTF-16 code units, that is always read.
    static constexpr std::int64_t DefaultBufferSize = 32768;
    /// Smallest refill block, in UTF-16 code units; the ring holds DefaultBufferSize + RefillSize.
    static constexpr std::int64_t RefillSize = 8192;
    /// The cell separator.
    static constexpr char Delimiter = ',';

    /// Where a cell of the current record lies in the text.
    struct Field {
        std::size_t begin = 0; ///< first byte of the cell's text
        std::size_t end = 0;   ///< past its last byte
        bool escaped = false;  ///< doubled quotes inside stand for one (see UnescapeQuotes)
        bool quoted = false;   ///< the cell was written in quotes
    };

    explicit CsvReader(std::string_view text) : text_(text) {}

    /// Moves to the next record that yields a row; false at the end of the
    /// text. Throws InvalidDataException for a record that does not fit the buffer.
    bool ReadNextRecord();
    /// Number of cells of the current record.
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    /// The text of cell `field` (0 <= field < FieldCount()).
    std::string operator[](int field) const;
    /// All cells of the current record.
    std::vector<std::string> Record() const;
    /// The cells of the current record as places in the text, for callers
    /// that keep the text and make cell strings later.
    std::span<const Field> Fields() const { return fields_; }
    /// Makes each doubled quote of an escaped cell's text single, in place;
    /// returns the new length.
    static std::size_t UnescapeQuotes(char* text, std::size_t length);
    /// Records read so far, skipped empty lines included.
    std::int64_t RecordsRead() const { return records_; }

private:
    void checkBuffer(std::size_t startByte, std::size_t endByte);
    void countUnitsTo(std::size_t byte);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t countedBytes_ = 0;  // UTF-16 units are counted up to this byte ...
    std::int64_t countedUnits_ = 0; // ... and are this many
    std::int64_t filledUnits_ = 0;  // how far the emulated ring buffer has read
    std::int64_t records_ = 0;
    std::vector<Field> fields_;
};

} // namespace Tech::Vesk::Data::CSV
