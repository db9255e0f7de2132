#include "lite/data/CsvReader.h"

#include <limits>

#include <fmt/format.h>

#include "lite/data/Utf16Units.h"
#include "lite/data/WordScan.h"

namespace Tech::Vesk::Data::CSV {

namespace {

bool endsCell(char c) { return c == CsvReader::Delimiter || c == '\r' || c == '\n'; }

// The first ',', CR or LF at or after `pos`; `n` when there is none.
std::size_t findCellEnd(const char* data, std::size_t pos, std::size_t n) {
    using namespace WordScan;
    return FindFirst(
        data, pos, n,
        [](std::uint64_t w) {
            return BytesEqual(w, CsvReader::Delimiter) | BytesEqual(w, '\r') | BytesEqual(w, '\n');
        },
        endsCell);
}

// The first double quote at or after `pos`; `n` when there is none.
std::size_t findQuote(const char* data, std::size_t pos, std::size_t n) {
    using namespace WordScan;
    return FindFirst(
        data, pos, n, [](std::uint64_t w) { return BytesEqual(w, '"'); }, [](char c) { return c == '"'; });
}

std::size_t skipSpaces(const char* data, std::size_t pos, std::size_t n) {
    while (pos < n && data[pos] == ' ') ++pos;
    return pos;
}

std::size_t trimSpaces(const char* data, std::size_t begin, std::size_t end) {
    while (end > begin && data[end - 1] == ' ') --end;
    return end;
}

// A quoted cell from its opening quote at `pos` up to the closing quote:
// returns where its text ends and leaves `pos` after the spaces that follow.
// `escaped` tells whether the text holds doubled quotes.
std::size_t scanQuoted(const char* data, std::size_t& pos, std::size_t n, bool& escaped) {
    ++pos;
    for (;;) {
        pos = findQuote(data, pos, n);
        if (pos == n) return n; // never closed: the cell runs to the end of the text
        if (pos + 1 >= n || data[pos + 1] != '"') break;
        escaped = true;
        pos += 2;
    }
    const std::size_t end = pos;
    pos = skipSpaces(data, pos + 1, n);
    return end;
}

// Scans one record from `pos` (< n) into `fields`; returns where the next begins.
std::size_t scanRecord(const char* data, std::size_t pos, std::size_t n, std::vector<CsvReader::Field>& fields) {
    for (;;) {
        pos = skipSpaces(data, pos, n);
        std::size_t begin = pos;
        std::size_t end;
        bool escaped = false;
        bool quoted = false;
        if (pos < n && data[pos] == '"') {
            end = scanQuoted(data, pos, n, escaped);
            if (pos < n && !endsCell(data[pos])) {
                // Text after the closing quote: the cell is taken as it stands.
                pos = findCellEnd(data, pos, n);
                end = trimSpaces(data, begin, pos);
                escaped = false;
            } else {
                ++begin;
                quoted = true;
            }
        } else {
            pos = findCellEnd(data, pos, n);
            end = trimSpaces(data, begin, pos);
        }
        fields.push_back(CsvReader::Field{begin, end, escaped, quoted});

        if (pos >= n) return pos;
        if (data[pos] != CsvReader::Delimiter) {
            if (data[pos] == '\r' && pos + 1 < n && data[pos + 1] == '\n') ++pos;
            return pos + 1;
        }
        if (++pos == n) {
            fields.push_back(CsvReader::Field{n, n, false, false});
            return n;
        }
    }
}

} // namespace

bool CsvReader::ReadNextRecord() {
    while (pos_ < text_.size()) {
        const std::size_t start = pos_;
        fields_.clear();
        pos_ = scanRecord(text_.data(), pos_, text_.size(), fields_);
        ++records_;
        checkBuffer(start, pos_);
        const Field& first = fields_.front();
        const bool emptyLine = fields_.size() == 1 && !first.quoted && first.begin == first.end;
        if (!emptyLine) return true;
    }
    fields_.clear();
    return false;
}

void CsvReader::countUnitsTo(std::size_t byte) {
    countedUnits_ += Utf16Units(text_.substr(countedBytes_, byte - countedBytes_));
    countedBytes_ = byte;
}

// The ring buffer keeps the characters from the current record's start to
// the last refill. A refill needs RefillSize free units; when the record
// already holds more than DefaultBufferSize of them, it cannot go on.
void CsvReader::checkBuffer(std::size_t startByte, std::size_t endByte) {
    auto overLong = [&] {
        return InvalidDataException(
            fmt::format("CSV line #{} length exceedes buffer size ({})", records_, DefaultBufferSize));
    };
    if (endByte - startByte > std::numeric_limits<std::uint32_t>::max()) throw overLong();
    // No byte adds more than two units: while the units counted so far and
    // twice the bytes not yet counted stay within what the ring has read, no
    // refill is due and the units need not be counted yet.
    if (countedUnits_ + 2 * static_cast<std::int64_t>(endByte - countedBytes_) <= filledUnits_) return;
    countUnitsTo(startByte);
    const std::int64_t startUnit = countedUnits_;
    countUnitsTo(endByte);
    constexpr std::int64_t capacity = DefaultBufferSize + RefillSize;
    while (filledUnits_ < countedUnits_) {
        const std::int64_t held = filledUnits_ - startUnit;
        if (capacity - held < RefillSize) throw overLong();
        filledUnits_ += capacity - held;
    }
}

std::size_t CsvReader::UnescapeQuotes(char* text, std::size_t length) {
    // Inside a quoted cell quotes only come in pairs: keep the first of each.
    std::size_t read = findQuote(text, 0, length);
    std::size_t write = read;
    while (read < length) {
        const char c = text[read];
        text[write++] = c;
        read += c == '"' ? 2 : 1;
    }
    return write;
}

std::string CsvReader::operator[](int field) const {
    const Field& cell = fields_.at(static_cast<std::size_t>(field));
    std::string out(text_.substr(cell.begin, cell.end - cell.begin));
    if (cell.escaped) out.resize(UnescapeQuotes(out.data(), out.size()));
    return out;
}

std::vector<std::string> CsvReader::Record() const {
    std::vector<std::string> out;
    out.reserve(fields_.size());
    for (int i = 0; i < FieldCount(); ++i) out.push_back((*this)[i]);
    return out;
}

} // namespace Tech::Vesk::Data::CSV
