#pragma once
// DateTime: a calendar reading (100-ns ticks since 0001-01-01 00:00:00 on
// some clock) together with the clock it was read from, so that it can be
// turned back into an instant.
//
// Clocks (DateTimeKind):
//   - Utc: the reading is UTC;
//   - Local: the process's local zone (TZ), looked up when the value is
//     turned into an instant;
//   - Unspecified: no zone attached; treated as local when an instant is
//     needed;
//   - FixedOffset: a zone that runs a fixed offset ahead of UTC (the server
//     zone); the offset travels with the value.
//
// A local reading made from an instant remembers the offset in force at that
// instant, so the second pass of an hour repeated when daylight saving ends
// turns back into the same instant. Readings built from calendar parts
// resolve a repeated hour to its first pass, and a skipped one (the hour
// lost when daylight saving starts) with the offset in force before the
// jump, i.e. to the instant just after the gap.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Tech::Vesk::Utils {

/// Which clock a DateTime reading belongs to.
enum class DateTimeKind : std::uint8_t {
    Unspecified, ///< no zone attached; read as local time
    Utc,         ///< coordinated universal time
    Local,       ///< the process's local time zone
    FixedOffset, ///< a zone with a fixed offset from UTC (see OffsetTicks)
};

/// A calendar reading between 0001-01-01 and 9999-12-31 with its clock.
/// Arithmetic works on the reading itself (wall-clock arithmetic).
class DateTime {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;
    /// 1970-01-01 00:00:00, the Unix epoch.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
    /// 9999-12-31 23:59:59.9999999.
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;

    /// 0001-01-01 00:00:00, Unspecified.
    constexpr DateTime() = default;
    /// The reading `ticks` (0..MaxTicks, else std::out_of_range) on the
    /// clock `kind`; a FixedOffset reading made this way has offset 0.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    /// The reading from calendar parts; a part outside its range (month
    /// 1..12, day within the month, hour 0..23, minute and second 0..59,
    /// millisecond 0..999, year 1..9999) throws std::out_of_range.
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    /// A UTC reading from calendar parts.
    static DateTime Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0);
    /// A local reading from calendar parts.
    static DateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0);
    /// The reading `ticks` on a clock running `offsetTicks` ahead of UTC.
    static DateTime WithOffset(std::int64_t ticks, std::int64_t offsetTicks);
    /// The local reading of the UTC instant `utcTicks` (ticks since
    /// 0001-01-01 UTC); clamped to the calendar's range.
    static DateTime LocalFromUtcTicks(std::int64_t utcTicks);

    /// The device clock now, as UTC.
    static DateTime UtcNow();
    /// The device clock now, in the local zone.
    static DateTime Now();

    std::int64_t Ticks() const noexcept { return ticks_; }
    DateTimeKind Kind() const noexcept { return kind_; }
    /// Offset of the clock from UTC in ticks: the zone's offset for
    /// FixedOffset, 0 for Utc, the remembered offset (or 0) for Local.
    std::int64_t OffsetTicks() const noexcept { return offset_ == kUnknownOffset ? 0 : offset_; }

    int Year() const;
    int Month() const;       ///< 1..12
    int Day() const;         ///< 1..31
    int Hour() const;        ///< 0..23
    int Minute() const;      ///< 0..59
    int Second() const;      ///< 0..59
    int Millisecond() const; ///< 0..999
    int DayOfWeek() const;   ///< 0 = Sunday .. 6 = Saturday

    /// Midnight of the same calendar day, on the same clock.
    DateTime Date() const;
    /// The reading `ticks` later (earlier when negative); the result must
    /// stay within the calendar, else std::out_of_range.
    DateTime AddTicks(std::int64_t ticks) const;
    /// The same time of day `days` calendar days later (earlier when negative).
    DateTime AddDays(int days) const;

    /// The instant of this reading in ticks since 0001-01-01 UTC (may fall
    /// just outside 0..MaxTicks for readings near the calendar's ends).
    std::int64_t UtcTicks() const;

    /// Formats with a date format string under the invariant culture, as
    /// composite format items do: one letter is a standard format ("d"
    /// MM/dd/yyyy, "D", "f", "F", "g", "G", "M", "O", "R", "s", "t", "T",
    /// "u", "U", "Y"; empty is "G", or "G" with " zzz" for a FixedOffset
    /// reading); anything longer is a custom pattern of yyyy (yy, y) year,
    /// MM (M) month, MMM/MMMM month name, dd (d) day, ddd/dddd day name, HH
    /// (H) hour 0-23, hh (h) hour 1-12, mm (m), ss (s), f.. and F..
    /// fraction digits (up to 7), tt (t) "AM"/"PM", z/zz/zzz offset, K
    /// offset or "Z", g era; "'text'", "\c" and "%c" as usual; every other
    /// character is copied. Names are the invariant English ones. A
    /// malformed format (an unknown standard letter, an open quote, a
    /// trailing "\" or "%", eight fraction digits) throws
    /// std::invalid_argument.
    std::string ToString(std::string_view format) const;
    /// "yyyy/MM/dd HH:mm:ss.fff" (for logs and diagnostics).
    std::string ToString() const;

    /// Same reading on the same clock (and, for FixedOffset, the same offset).
    friend bool operator==(const DateTime& a, const DateTime& b) noexcept;
    /// Writes ToString() and the clock, e.g. "2024/01/01 08:00:00.000 Local".
    friend std::ostream& operator<<(std::ostream& out, const DateTime& time);

private:
    // Marks a local reading whose offset has to be looked up.
    static constexpr std::int64_t kUnknownOffset = INT64_MIN;

    DateTime(std::int64_t ticks, DateTimeKind kind, std::int64_t offset) noexcept
        : ticks_(ticks), kind_(kind), offset_(offset) {}
    DateTime withTicks(std::int64_t ticks) const;

    std::int64_t ticks_ = 0;                       // 100-ns ticks of the reading
    DateTimeKind kind_ = DateTimeKind::Unspecified;
    std::int64_t offset_ = kUnknownOffset;         // ticks ahead of UTC, see OffsetTicks
};

} // namespace Tech::Vesk::Utils
