// Date format strings of DateTime readings, under the invariant culture: the
// one-letter standard formats and the custom patterns that composite format
// items and every other build of the system understand.

#include <fmt/format.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lite/core/TimeUtilsDateTime.h"

namespace Tech::Vesk::Utils {
namespace {

// Looked up with Month() - 1. The three-letter forms are cut from these names, so an entry must be
// ASCII and at least three letters long.
constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first because DayOfWeek() counts from 0 = Sunday.
constexpr std::string_view kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

// The invariant culture's patterns behind the standard formats.
constexpr std::string_view kShortDate = "MM/dd/yyyy";
constexpr std::string_view kLongDate = "dddd, dd MMMM yyyy";
constexpr std::string_view kFullDateTime = "dddd, dd MMMM yyyy HH:mm:ss";
// The separators are quoted so that they are copied as they stand. The closing K adds "Z", an
// offset or nothing, so 08:00 at +8 hours ends in "T08:00:00.0000000+08:00".
constexpr std::string_view kRoundTrip = "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
// GMT has to be quoted, since a bare M would be replaced by the month number.
constexpr std::string_view kRfc1123 = "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
constexpr std::string_view kSortable = "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
// The quoted Z is plain text and converts nothing; any shift to UTC has to happen before this
// pattern is applied.
constexpr std::string_view kUniversalSortable = "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";

[[noreturn]] void badFormat() { throw std::invalid_argument("Input string was not in a correct format."); }

// A number with at least `width` digits (fmt never reads the locale here).
void appendNumber(std::string& out, long long value, std::size_t width) {
    // The width is itself an argument and only pads: 7 with width 2 gives "07", while 2024 with
    // width 1 stays "2024".
    fmt::format_to(std::back_inserter(out), "{:0{}}", value, width);
}

// Hours, minutes and seconds show two digits for any run longer than one.
void appendField(std::string& out, int value, std::size_t run) { appendNumber(out, value, run >= 2 ? 2 : 1); }

// Counts how often the character at `i` repeats from there on, e.g. 4 at the start of "yyyy/MM".
// `i` must lie inside the format.
std::size_t runLength(std::string_view format, std::size_t i) {
    std::size_t run = 1;
    while (i + run < format.size() && format[i + run] == format[i]) ++run;
    return run;
}

// Bytes of the UTF-8 character that starts at `i`, so an escaped character
// is copied whole.
std::size_t charLength(std::string_view format, std::size_t i) {
    // Without the unsigned cast, a lead byte such as 0xE3 would be negative where char is signed
    // and would count as one byte.
    const auto lead = static_cast<unsigned char>(format[i]);
    const std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A character cut off by the end of the format is shortened to the bytes left, so callers
    // never step past the end.
    return i + n <= format.size() ? n : format.size() - i;
}

// Ticks the reading's clock runs ahead of UTC.
std::int64_t offsetOf(const DateTime& time) {
    switch (time.Kind()) {
    case DateTimeKind::Utc: return 0;
    case DateTimeKind::FixedOffset: return time.OffsetTicks();
    // Local and Unspecified readings get the offset from the distance to their instant: 08:00 that
    // is 00:00 UTC gives +8 hours.
    default: return time.Ticks() - time.UtcTicks();
    }
}

// "+8" (run 1), "+08" (run 2), "+08:00" (run 3 or more).
void appendOffset(std::string& out, std::int64_t offset, std::size_t run) {
    // The sign is written first and the rest works on the magnitude, so -210 minutes becomes
    // "-03:30" rather than carrying a minus into both parts. A zero offset shows "+".
    out.push_back(offset >= 0 ? '+' : '-');
    if (offset < 0) offset = -offset;
    const std::int64_t minutes = offset / DateTime::TicksPerMinute;
    appendNumber(out, minutes / 60, run >= 2 ? 2 : 1);
    if (run >= 3) {
        out.push_back(':');
        appendNumber(out, minutes % 60, 2);
    }
}

DateTime utcReading(const DateTime& time) {
    if (time.Kind() == DateTimeKind::Utc) return time;
    std::int64_t ticks = time.UtcTicks();
    // Near the calendar's ends the instant can leave the valid range, and the constructor would
    // throw. Midnight of 0001-01-01 at +8 hours gives negative ticks and is held at 0.
    ticks = ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks);
    return DateTime(ticks, DateTimeKind::Utc);
}

// Walks the format from left to right. Each case appends its text to `out` and leaves in `run` the
// number of format bytes it used, by which the loop then advances. A malformed format throws
// midway, with the earlier text already appended.
void formatCustom(std::string& out, const DateTime& time, std::string_view format) {
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        std::size_t run = 1;
        switch (c) {
        case 'g':
            run = runLength(format, i);
            out.append("A.D.");
            break;
        case 'h': {
            run = runLength(format, i);
            // Hours 0 and 12 both leave 0 and are shown as 12; 15 is shown as 3.
            const int hour12 = time.Hour() % 12;
            appendField(out, hour12 == 0 ? 12 : hour12, run);
            break;
        }
        case 'H':
            run = runLength(format, i);
            appendField(out, time.Hour(), run);
            break;
        case 'm':
            run = runLength(format, i);
            appendField(out, time.Minute(), run);
            break;
        case 's':
            run = runLength(format, i);
            appendField(out, time.Second(), run);
            break;
        case 'f':
        case 'F': {
            run = runLength(format, i);
            // A tick is 100 ns, so a second has exactly seven fraction digits to show.
            if (run > 7) badFormat();
            long long fraction = time.Ticks() % DateTime::TicksPerSecond;
            // Drops the digits beyond the run without rounding: 1234567 with "fff" is divided four
            // times and leaves 123.
            for (std::size_t k = run; k < 7; ++k) fraction /= 10;
            std::size_t digits = run;
            if (c == 'F') {
                // Trailing zeros go, and with no digit left so does a decimal point before it.
                while (digits > 0 && fraction % 10 == 0) {
                    fraction /= 10;
                    --digits;
                }
                if (digits == 0) {
                    // The point was already copied by the default case, so "ss.FFF" on a whole
                    // second takes it back and shows just the seconds. The break then leaves the
                    // switch, with `run` still covering the F letters.
                    if (!out.empty() && out.back() == '.') out.pop_back();
                    break;
                }
            }
            // Padding to `digits` keeps leading zeros: 12 ms with "fff" is "012", and with "FFF"
            // too.
            appendNumber(out, fraction, digits);
            break;
        }
        case 't': {
            run = runLength(format, i);
            const std::string_view marker = time.Hour() < 12 ? "AM" : "PM";
            out.append(run == 1 ? marker.substr(0, 1) : marker);
            break;
        }
        case 'd':
            run = runLength(format, i);
            // One or two letters give the day number, three the short name, four or more the full
            // name.
            if (run <= 2)
                appendField(out, time.Day(), run);
            else
                out.append(run == 3 ? kDayNames[time.DayOfWeek()].substr(0, 3) : kDayNames[time.DayOfWeek()]);
            break;
        case 'M':
            run = runLength(format, i);
            if (run <= 2)
                appendField(out, time.Month(), run);
            else
                out.append(run == 3 ? kMonthNames[time.Month() - 1].substr(0, 3) : kMonthNames[time.Month() - 1]);
            break;
        case 'y':
            run = runLength(format, i);
            // Short runs keep the last two digits of the year, so 2005 is "05" for yy and "5" for
            // y. Longer runs pad the whole year, so year 5 is "0005" for yyyy.
            if (run <= 2)
                appendNumber(out, time.Year() % 100, run);
            else
                appendNumber(out, time.Year(), run);
            break;
        case 'z':
            run = runLength(format, i);
            appendOffset(out, offsetOf(time), run);
            break;
        // K is taken one letter at a time, unlike the runs above. An Unspecified reading writes
        // nothing here.
        case 'K':
            if (time.Kind() == DateTimeKind::Utc)
                out.push_back('Z');
            else if (time.Kind() != DateTimeKind::Unspecified)
                appendOffset(out, offsetOf(time), 3);
            break;
        case ':':
        case '/':
            out.push_back(c); // the invariant time and date separators
            break;
        case '\'':
        case '"': {
            // A quoted text, in which a backslash still escapes.
            std::size_t k = i + 1;
            for (;;) {
                if (k >= format.size()) badFormat();
                // Only the quote character that opened the text closes it, so the other kind can
                // stand inside.
                if (format[k] == c) break;
                if (format[k] == '\\') {
                    if (++k >= format.size()) badFormat();
                }
                const std::size_t n = charLength(format, k);
                out.append(format.substr(k, n));
                k += n;
            }
            // Covers both quotes: for 'T' at the start, k ends at 2 and the run is 3.
            run = k + 1 - i;
            break;
        }
        case '%':
            // "%d": one pattern letter on its own, which would be a standard format.
            if (i + 1 >= format.size() || format[i + 1] == '%') badFormat();
            // The nested call sees just the one character after the percent sign. A quote or
            // backslash there has nothing to follow it and is rejected by its own case; a second
            // percent sign is refused above, so the nesting stops at one level.
            run = 1 + charLength(format, i + 1);
            formatCustom(out, time, format.substr(i + 1, run - 1));
            break;
        case '\\':
            if (i + 1 >= format.size()) badFormat();
            run = 1 + charLength(format, i + 1);
            out.append(format.substr(i + 1, run - 1));
            break;
        default:
            // Characters beyond ASCII pass through here byte by byte and come out unchanged.
            out.push_back(c);
            break;
        }
        i += run;
    }
}

} // namespace

// Turns an empty or one-letter format into its full pattern, then lets formatCustom write it. Text
// of two or more bytes is already a pattern.
std::string DateTime::ToString(std::string_view format) const {
    const bool withOffset = kind_ == DateTimeKind::FixedOffset;
    // A copy, so that R, u and U can move the reading to UTC while this object stays as it is.
    DateTime time = *this;
    std::string pattern;
    if (format.empty()) {
        pattern = withOffset ? "MM/dd/yyyy HH:mm:ss zzz" : "MM/dd/yyyy HH:mm:ss";
    } else if (format.size() == 1) {
        switch (format[0]) {
        case 'd': pattern = kShortDate; break;
        case 'D': pattern = kLongDate; break;
        case 'f': pattern = std::string(kLongDate) + " HH:mm"; break;
        case 'F': pattern = kFullDateTime; break;
        case 'g': pattern = std::string(kShortDate) + " HH:mm"; break;
        case 'G': pattern = std::string(kShortDate) + " HH:mm:ss"; break;
        case 'm':
        case 'M': pattern = "MMMM dd"; break;
        case 'o':
        case 'O': pattern = kRoundTrip; break;
        case 'r':
        case 'R':
            // A reading that carries its offset is shown as UTC; any other is
            // taken to be UTC already.
            if (withOffset) time = utcReading(*this);
            pattern = kRfc1123;
            break;
        case 's': pattern = kSortable; break;
        case 't': pattern = "HH:mm"; break;
        case 'T': pattern = "HH:mm:ss"; break;
        case 'u':
            // As with R, only a FixedOffset reading is shifted; a Local or Unspecified one keeps
            // its digits in front of the Z.
            if (withOffset) time = utcReading(*this);
            pattern = kUniversalSortable;
            break;
        case 'U':
            // U has no form for a reading that carries its offset. The other kinds are converted,
            // Local and Unspecified included.
            if (withOffset) badFormat();
            time = utcReading(*this);
            pattern = kFullDateTime;
            break;
        case 'y':
        case 'Y': pattern = "yyyy MMMM"; break;
        default: badFormat();
        }
    } else {
        pattern = format;
    }
    std::string out;
    out.reserve(pattern.size() + 8);
    formatCustom(out, time, pattern);
    return out;
}

} // namespace Tech::Vesk::Utils
