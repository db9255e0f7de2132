// Date-pattern formatting of DateTime readings.

#include <fmt/format.h>

#include <iterator>
#include <string>
#include <string_view>

#include "lite/core/TimeUtilsDateTime.h"

namespace Tech::Vesk::Utils {
namespace {

constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

// A number with at least `width` digits (fmt never reads the locale here).
void appendNumber(std::string& out, long long value, std::size_t width) {
    fmt::format_to(std::back_inserter(out), "{:0{}}", value, width);
}

// One or two digits as the run length asks: "m" -> "5", "mm" -> "05".
void appendField(std::string& out, int value, std::size_t run) { appendNumber(out, value, run >= 2 ? 2 : 1); }

void appendName(std::string& out, std::string_view name, std::size_t run) {
    out.append(run == 3 ? name.substr(0, 3) : name);
}

} // namespace

std::string DateTime::ToString(std::string_view format) const {
    std::string out;
    out.reserve(format.size() + 8);
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        switch (c) {
        case 'y': {
            const int year = Year();
            if (run <= 2)
                appendNumber(out, year % 100, run);
            else
                appendNumber(out, year, run);
            break;
        }
        case 'M':
            if (run <= 2)
                appendField(out, Month(), run);
            else
                appendName(out, kMonthNames[Month() - 1], run);
            break;
        case 'd':
            if (run <= 2)
                appendField(out, Day(), run);
            else
                appendName(out, kDayNames[DayOfWeek()], run);
            break;
        case 'H':
            appendField(out, Hour(), run);
            break;
        case 'h': {
            const int hour12 = Hour() % 12;
            appendField(out, hour12 == 0 ? 12 : hour12, run);
            break;
        }
        case 'm':
            appendField(out, Minute(), run);
            break;
        case 's':
            appendField(out, Second(), run);
            break;
        case 'f': {
            // Up to seven digits of the second's fraction, truncated.
            const std::size_t digits = run > 7 ? 7 : run;
            long long fraction = Ticks() % TicksPerSecond;
            for (std::size_t k = digits; k < 7; ++k) fraction /= 10;
            appendNumber(out, fraction, digits);
            break;
        }
        case 't': {
            const std::string_view marker = Hour() < 12 ? "AM" : "PM";
            out.append(run == 1 ? marker.substr(0, 1) : marker);
            break;
        }
        default:
            out.append(run, c);
            break;
        }
        i += run;
    }
    return out;
}

} // namespace Tech::Vesk::Utils
