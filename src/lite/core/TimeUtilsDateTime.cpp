/*
 * Keeps a calendar reading as 100-ns ticks since 0001-01-01 together with a kind and an offset
 * from UTC, and computes date parts, time of day and weekday from the ticks by integer arithmetic.
 * UtcTicks turns a reading back into an instant: by subtracting a known offset, or by asking the
 * local-zone helpers when none is usable. Date, AddTicks and AddDays work on the wall reading and
 * pass through withTicks, which decides whether the offset survives. Ticks and parts given by a
 * caller throw when out of range, while readings derived from the clock or the local zone are
 * clamped.
 */
#include "lite/core/TimeUtilsDateTime.h"

#include <fmt/format.h>

#include <chrono>
#include <ostream>
#include <stdexcept>

#include "lite/core/Text.h"
#include "lite/core/TimeUtilsLocalZone.h"

namespace Tech::Vesk::Utils {
namespace {

// 0001-01-01 in days relative to 1970-01-01.
constexpr std::int64_t kFirstDayFromUnix = -719'162;

struct Civil {
    int year;
    int month;
    int day;
};

// Proleptic Gregorian days since 1970-01-01 (the well-known era algorithm:
// 400-year eras of 146097 days, years starting in March).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // lets one formula cover the month lengths.
    y -= m <= 2 ? 1 : 0;
    // C++ division truncates toward zero; the -399 makes it round down for negative years, so year
    // -1 falls in era -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // March is month 0 here, and (153 * month + 2) / 5 gives the days before a month: 31 for
    // April, 61 for May.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the distance from 0000-03-01 to 1970-01-01. For 1970-01-01 the year is 1969, era
    // 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, using the same March-based years.
Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 does not run a year ahead:
    // day 1460, the leap day ending the fourth year, gives 1459 / 365 = 3, where 1460 / 365 would
    // give 4.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula: doy 306 gives 1532 / 153 = 10, which is January, and the day
    // comes out as 306 - 306 + 1 = 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be within 1..12, as it indexes the table.
int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

void checkPart(const char* name, int value, int lo, int hi) {
    if (value < lo || value > hi)
        throw std::out_of_range(fmt::format("DateTime {} out of range: {} (expected {}..{})", name, value, lo, hi));
}

void checkTicks(std::int64_t ticks) {
    if (ticks < 0 || ticks > DateTime::MaxTicks)
        throw std::out_of_range(fmt::format("DateTime ticks out of range: {}", ticks));
}

std::int64_t clampTicks(std::int64_t ticks) {
    return ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks);
}

std::int64_t deviceUtcTicks() {
    using namespace std::chrono;
    // The clock's own tick length differs between platforms, so it is converted to nanoseconds
    // before being cut to 100-ns ticks.
    const auto sinceEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return DateTime::UnixEpochTicks + sinceEpoch / 100;
}

Civil civilOf(std::int64_t ticks) { return civilFromDays(ticks / DateTime::TicksPerDay + kFirstDayFromUnix); }

std::int64_t timeOfDay(std::int64_t ticks) { return ticks % DateTime::TicksPerDay; }

} // namespace

// Utc and FixedOffset start at offset 0; other fixed offsets come through WithOffset. Local and
// Unspecified stay unknown, which makes UtcTicks ask the zone.
DateTime::DateTime(std::int64_t ticks, DateTimeKind kind)
    : ticks_(ticks),
      kind_(kind),
      offset_(kind == DateTimeKind::Utc || kind == DateTimeKind::FixedOffset ? 0 : kUnknownOffset) {
    checkTicks(ticks);
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : DateTime(0, kind) {
    // The delegated constructor has set kind and offset with a valid placeholder of 0 ticks. The
    // checks must keep this order, because daysInMonth relies on a valid year and month.
    checkPart("year", year, 1, 9999);
    checkPart("month", month, 1, 12);
    checkPart("day", day, 1, daysInMonth(year, month));
    checkPart("hour", hour, 0, 23);
    checkPart("minute", minute, 0, 59);
    checkPart("second", second, 0, 59);
    checkPart("millisecond", millisecond, 0, 999);
    // Moves the day count to start at 0001-01-01, which itself gives -719162 + 719162 = 0.
    const std::int64_t days = daysFromCivil(year, month, day) - kFirstDayFromUnix;
    ticks_ = days * TicksPerDay + hour * TicksPerHour + minute * TicksPerMinute + second * TicksPerSecond +
             millisecond * TicksPerMillisecond;
}

DateTime DateTime::Utc(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    return DateTime(year, month, day, hour, minute, second, millisecond, DateTimeKind::Utc);
}

DateTime DateTime::Local(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    return DateTime(year, month, day, hour, minute, second, millisecond, DateTimeKind::Local);
}

// The ticks are the zone's wall reading, not UTC; the offset is subtracted only in UtcTicks.
DateTime DateTime::WithOffset(std::int64_t ticks, std::int64_t offsetTicks) {
    checkTicks(ticks);
    return DateTime(ticks, DateTimeKind::FixedOffset, offsetTicks);
}

DateTime DateTime::LocalFromUtcTicks(std::int64_t utcTicks) {
    const std::int64_t offset = detail::LocalOffsetAtUtc(utcTicks);
    // Remembering the offset keeps the instant unambiguous when clocks go back: if the offset
    // drops from +2 h to +1 h, 02:30 occurs at both 00:30 and 01:30 UTC, and only the offset tells
    // them apart.
    return DateTime(clampTicks(utcTicks + offset), DateTimeKind::Local, offset);
}

DateTime DateTime::UtcNow() { return DateTime(clampTicks(deviceUtcTicks()), DateTimeKind::Utc, 0); }

DateTime DateTime::Now() { return LocalFromUtcTicks(deviceUtcTicks()); }

int DateTime::Year() const { return civilOf(ticks_).year; }
int DateTime::Month() const { return civilOf(ticks_).month; }
int DateTime::Day() const { return civilOf(ticks_).day; }
int DateTime::Hour() const { return static_cast<int>(timeOfDay(ticks_) / TicksPerHour); }
int DateTime::Minute() const { return static_cast<int>(timeOfDay(ticks_) / TicksPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(timeOfDay(ticks_) / TicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(timeOfDay(ticks_) / TicksPerMillisecond % 1000); }
// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const { return static_cast<int>((ticks_ / TicksPerDay + 1) % 7); }

DateTime DateTime::Date() const { return withTicks(ticks_ - timeOfDay(ticks_)); }

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // The bounds are written as differences because ticks_ + ticks could overflow before it was
    // compared. The move is on the wall clock, so adding 24 hours to a Local reading keeps its
    // clock time even across a daylight-saving change.
    if (ticks > MaxTicks - ticks_ || ticks < -ticks_)
        throw std::out_of_range(fmt::format("DateTime ticks out of range: {} + {}", ticks_, ticks));
    return withTicks(ticks_ + ticks);
}

DateTime DateTime::AddDays(int days) const {
    // More days than the calendar holds cannot fit; the product would overflow.
    constexpr int kCalendarDays = static_cast<int>(MaxTicks / TicksPerDay) + 1;
    if (days > kCalendarDays || days < -kCalendarDays)
        throw std::out_of_range(fmt::format("DateTime days out of range: {}", days));
    // This only needs a product that fits; AddTicks does the exact range check.
    return AddTicks(days * TicksPerDay);
}

DateTime DateTime::withTicks(std::int64_t ticks) const {
    // A new reading on a local clock may fall under another offset.
    return DateTime(ticks, kind_, kind_ == DateTimeKind::Local ? kUnknownOffset : offset_);
}

std::int64_t DateTime::UtcTicks() const {
    switch (kind_) {
    case DateTimeKind::Utc:
        return ticks_;
    case DateTimeKind::FixedOffset:
        return ticks_ - offset_;
    case DateTimeKind::Local:
        // The remembered offset holds while the zone still agrees (TZ may change).
        if (offset_ != kUnknownOffset && detail::LocalOffsetAtUtc(ticks_ - offset_) == offset_)
            return ticks_ - offset_;
        return detail::LocalToUtc(ticks_);
    case DateTimeKind::Unspecified:
        break;
    }
    // An Unspecified reading is taken as local time.
    return detail::LocalToUtc(ticks_);
}

std::string DateTime::ToString() const { return ToString("yyyy/MM/dd HH:mm:ss.fff"); }

std::ostream& operator<<(std::ostream& out, const DateTime& time) {
    // Indexed by the numeric value of the kind, so the names must stay in the enum's order.
    static constexpr const char* kKindNames[] = {"Unspecified", "Utc", "Local", "FixedOffset"};
    out << time.ToString() << ' ' << kKindNames[static_cast<int>(time.kind_)];
    if (time.kind_ == DateTimeKind::FixedOffset) out << ' ' << ToText(time.offset_ / DateTime::TicksPerSecond) << 's';
    return out;
}

// Compares wall readings, not instants: 08:00 at +8 h differs from 00:00 Utc. The offset of Local
// readings is ignored, so both passes through a repeated hour compare equal although their
// UtcTicks can differ.
bool operator==(const DateTime& a, const DateTime& b) noexcept {
    if (a.ticks_ != b.ticks_ || a.kind_ != b.kind_) return false;
    return a.kind_ != DateTimeKind::FixedOffset || a.offset_ == b.offset_;
}

} // namespace Tech::Vesk::Utils
