// Date texts: time patterns (yyyy, MM, dd, HH, mm, ss, everything else
// copied) against a plain formatter over an independent civil calendar,
// and date format strings of composite items on readings of every clock:
// a text or std::invalid_argument, and for patterns of the six fields the
// same text as the time pattern.
//
// Input: 8 bytes of Unix seconds (little-endian), clock byte, then the format.

#include <algorithm>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/core/TimeUtils.h"
#include "lite/core/TimeUtilsDateTime.h"

using namespace Tech::Vesk;
using Fuzz::Check;
using Fuzz::Quoted;
using Utils::DateTime;
using Utils::DateTimeKind;
using Utils::TimeUtils;

namespace {

struct Civil {
    std::int64_t year;
    int month, day, hour, minute, second;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
Civil civilOf(std::int64_t seconds) {
    constexpr std::int64_t minSeconds = -62135596800;  // 0001-01-01
    constexpr std::int64_t maxSeconds = 253402300799;  // 9999-12-31 23:59:59
    seconds = std::clamp(seconds, minSeconds, maxSeconds);
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
}

std::string patternPlainly(const Civil& c, std::string_view format) {
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        const std::string_view rest = format.substr(i);
        if (rest.starts_with("yyyy")) out += fmt::format("{:04}", c.year), i += 4;
        else if (rest.starts_with("MM")) out += fmt::format("{:02}", c.month), i += 2;
        else if (rest.starts_with("dd")) out += fmt::format("{:02}", c.day), i += 2;
        else if (rest.starts_with("HH")) out += fmt::format("{:02}", c.hour), i += 2;
        else if (rest.starts_with("mm")) out += fmt::format("{:02}", c.minute), i += 2;
        else if (rest.starts_with("ss")) out += fmt::format("{:02}", c.second), i += 2;
        else out += format[i++];
    }
    return out;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether a date format string says the same as the time pattern: its
// letter runs are exactly the six fields, and it has no quotes or escapes.
bool isTimePattern(std::string_view format) {
    if (format.size() < 2) return false; // one letter is a standard date format
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == '\'' || c == '"' || c == '\\' || c == '%') return false;
        if (!isLetter(c)) {
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        const std::string_view token = format.substr(i, run);
        if (token != "yyyy" && token != "MM" && token != "dd" && token != "HH" && token != "mm" && token != "ss")
            return false;
        i += run;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::FuzzInput input(data, size);
    // Mostly years 1 .. 9999, sometimes anything a 64-bit count holds.
    std::int64_t seconds = static_cast<std::int64_t>(input.Bits(8));
    const int clock = input.Int(0, 7);
    if (clock < 6) seconds %= 320000000000;
    const std::string_view format = input.Rest();

    if (seconds > 0) {
        const Civil civil = civilOf(seconds);
        const std::string got = TimeUtils::GetTimeStr(format, std::chrono::seconds{seconds});
        const std::string want = patternPlainly(civil, format);
        Check(got == want, fmt::format("GetTimeStr({}, {}s) is {} instead of {}", Quoted(format), seconds, Quoted(got),
                                       Quoted(want)));
        // The millisecond form of the same instant.
        if (seconds < INT64_MAX / 1000)
            Check(TimeUtils::GetTimeStr(format, std::chrono::milliseconds{seconds * 1000 + 999}) == want,
                  "the millisecond form of GetTimeStr");
    }

    // The same instant on each clock, as a composite item's date would be.
    const DateTime utc = TimeUtils::TimeStamp2UTC(seconds);
    DateTime reading = utc;
    switch (clock % 4) {
    case 1: reading = TimeUtils::TimeStamp2Local(seconds); break;
    case 2: reading = DateTime::WithOffset(utc.Ticks(), (static_cast<std::int64_t>(input.Int(0, 56)) - 28) * 1800 * DateTime::TicksPerSecond); break;
    case 3: reading = DateTime(utc.Ticks(), DateTimeKind::Unspecified); break;
    default: break;
    }
    std::string text;
    try {
        text = reading.ToString(format);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    if (isTimePattern(format)) {
        const Civil shown{reading.Year(), reading.Month(), reading.Day(), reading.Hour(), reading.Minute(), reading.Second()};
        Check(text == patternPlainly(shown, format), "the date format " + Quoted(format) + " gave " + Quoted(text));
    }
    return 0;
}
