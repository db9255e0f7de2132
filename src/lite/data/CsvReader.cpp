#include "lite/data/CsvReader.h"

#include <array>

#include <fmt/format.h>

namespace Tech::Vesk::Data::CSV {

namespace {

// Byte classes for the scanning loops: 0 ordinary, 1 stops the scan,
// 2 UTF-8 continuation byte (no UTF-16 unit), 3 lead byte of a four-byte
// sequence (two UTF-16 units).
enum : std::uint8_t { Plain = 0, Stop = 1, Cont = 2, Lead4 = 3 };

constexpr std::array<std::uint8_t, 256> makeClasses(bool quoted) {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0x80; b < 0xC0; ++b) t[b] = Cont;
    for (int b = 0xF0; b < 0xF8; ++b) t[b] = Lead4;
    if (quoted) {
        t['"'] = Stop;
    } else {
        t[','] = Stop;
        t['\r'] = Stop;
        t['\n'] = Stop;
    }
    return t;
}

constexpr auto kUnquoted = makeClasses(false);
constexpr auto kQuoted = makeClasses(true);

} // namespace

bool CsvReader::ReadNextRecord() {
    while (pos_ < text_.size()) {
        const std::int64_t startUnit = unitAt();
        if (!scanRecord()) break;
        ++records_;
        checkBuffer(startUnit, unitAt());
        const bool emptyLine = cells_.size() == 1 && !cells_[0].quoted && cells_[0].begin == cells_[0].end;
        if (!emptyLine) return true;
    }
    cells_.clear();
    return false;
}

// The ring buffer keeps the characters from the current record's start to
// the last refill. A refill needs RefillSize free units; when the record
// already holds more than DefaultBufferSize of them, it cannot go on.
void CsvReader::checkBuffer(std::int64_t startUnit, std::int64_t endUnit) {
    constexpr std::int64_t capacity = DefaultBufferSize + RefillSize;
    while (filledUnits_ < endUnit) {
        const std::int64_t held = filledUnits_ - startUnit;
        if (capacity - held < RefillSize)
            throw InvalidDataException(fmt::format("CSV line #{} length exceedes buffer size ({})", records_,
                                                   DefaultBufferSize));
        filledUnits_ += capacity - held;
    }
}

bool CsvReader::scanRecord() {
    cells_.clear();
    if (pos_ >= text_.size()) return false;
    recordEnded_ = false;
    while (!recordEnded_) scanCell();
    return true;
}

void CsvReader::scanCell() {
    const std::size_t n = text_.size();
    const auto* data = reinterpret_cast<const std::uint8_t*>(text_.data());
    while (pos_ < n && data[pos_] == ' ') ++pos_;
    Cell cell;
    const std::size_t first = pos_;

    auto scanUnquoted = [&]() {
        while (pos_ < n) {
            const std::uint8_t c = kUnquoted[data[pos_]];
            if (c == Stop) break;
            if (c == Cont) --unitAdjust_;
            else if (c == Lead4) ++unitAdjust_;
            ++pos_;
        }
    };

    if (pos_ < n && data[pos_] == '"') {
        ++pos_;
        cell.begin = pos_;
        cell.quoted = true;
        bool closed = false;
        while (pos_ < n) {
            const std::uint8_t c = kQuoted[data[pos_]];
            if (c == Stop) {
                if (pos_ + 1 < n && data[pos_ + 1] == '"') {
                    cell.unescape = true;
                    pos_ += 2;
                    continue;
                }
                closed = true;
                break;
            }
            if (c == Cont) --unitAdjust_;
            else if (c == Lead4) ++unitAdjust_;
            ++pos_;
        }
        cell.end = pos_;
        if (closed) {
            ++pos_;
            while (pos_ < n && data[pos_] == ' ') ++pos_;
            if (pos_ < n && kUnquoted[data[pos_]] != Stop) {
                // Text after the closing quote: the cell is taken as it stands.
                scanUnquoted();
                cell = Cell{first, pos_, false, false};
                while (cell.end > cell.begin && data[cell.end - 1] == ' ') --cell.end;
            }
        }
    } else {
        scanUnquoted();
        cell.begin = first;
        cell.end = pos_;
        while (cell.end > cell.begin && data[cell.end - 1] == ' ') --cell.end;
    }
    cells_.push_back(cell);

    if (pos_ >= n) {
        recordEnded_ = true;
    } else if (data[pos_] == ',') {
        ++pos_;
        if (pos_ >= n) {
            cells_.push_back(Cell{pos_, pos_, false, false});
            recordEnded_ = true;
        }
    } else {
        if (data[pos_] == '\r' && pos_ + 1 < n && data[pos_ + 1] == '\n') ++pos_;
        ++pos_;
        recordEnded_ = true;
    }
}

std::string CsvReader::operator[](int field) const {
    const Cell& cell = cells_.at(static_cast<std::size_t>(field));
    std::string_view raw = text_.substr(cell.begin, cell.end - cell.begin);
    if (!cell.unescape) return std::string(raw);
    // Inside a quoted cell quotes only come in pairs: keep the first of each.
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t quote = raw.find('"', i);
        if (quote == std::string_view::npos) {
            out.append(raw.substr(i));
            break;
        }
        out.append(raw.substr(i, quote + 1 - i));
        i = quote + 2;
    }
    return out;
}

std::vector<std::string> CsvReader::Record() const {
    std::vector<std::string> out;
    out.reserve(cells_.size());
    for (int i = 0; i < FieldCount(); ++i) out.push_back((*this)[i]);
    return out;
}

} // namespace Tech::Vesk::Data::CSV
