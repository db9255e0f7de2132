/*
 * Checks DateTime as a count of 100-nanosecond ticks since 0001-01-01, paired with a kind and, for
 * FixedOffset, an offset. Conversion between calendar parts and ticks is compared with a second
 * calculation built on std::chrono, so an error in DateTime cannot hide in the expected values.
 * The remaining tests cover the range limits, day arithmetic, equality, conversion to UTC and the
 * printed form.
 */
#include "lite/core/TimeUtilsDateTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Tech::Vesk::Utils {
namespace {

// Plain signed ints, so that the tables can also carry impossible values such as month 13 or
// second -1. The field order is the order of the numbers in those tables.
struct Parts {
    int year, month, day, hour, minute, second, millisecond;
};

// Independent oracle: ticks since 0001-01-01 from the standard calendar.
std::int64_t oracleTicks(const Parts& p) {
    using namespace std::chrono;
    // The type is written std::chrono::day in full because the variable being declared is also
    // called day and already hides the short name in its own initializer.
    const sys_days day = year{p.year} / month{static_cast<unsigned>(p.month)} / std::chrono::day{static_cast<unsigned>(p.day)};
    const auto sinceUnix = day.time_since_epoch() + hours{p.hour} + minutes{p.minute} + seconds{p.second} +
                           milliseconds{p.millisecond};
    // The constant is the tick count of 1970-01-01, where std::chrono's count is zero; one
    // millisecond is 10,000 ticks. Dates before 1970 give a negative count that is subtracted, so
    // 0001-01-01 comes out as 0.
    return 621'355'968'000'000'000 + duration_cast<milliseconds>(sinceUnix).count() * 10'000;
}

int oracleWeekday(const Parts& p) {
    using namespace std::chrono;
    const sys_days day = year{p.year} / month{static_cast<unsigned>(p.month)} / std::chrono::day{static_cast<unsigned>(p.day)};
    // c_encoding counts from Sunday as 0 to Saturday as 6, so DayOfWeek is held to the same
    // numbering.
    return static_cast<int>(weekday{day}.c_encoding());
}

class CalendarParts : public ::testing::TestWithParam<Parts> {};

TEST_P(CalendarParts, TicksAndPartsAgreeWithTheCalendar) {
    const Parts p = GetParam();
    const DateTime t = DateTime::Utc(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond);
    EXPECT_EQ(t.Ticks(), oracleTicks(p));
    EXPECT_EQ(t.Kind(), DateTimeKind::Utc);
    // Built from the ticks alone, so the parts read below must be worked out from them and cannot
    // be the constructor's arguments handed back.
    const DateTime back(t.Ticks(), DateTimeKind::Utc);
    EXPECT_EQ(back.Year(), p.year);
    EXPECT_EQ(back.Month(), p.month);
    EXPECT_EQ(back.Day(), p.day);
    EXPECT_EQ(back.Hour(), p.hour);
    EXPECT_EQ(back.Minute(), p.minute);
    EXPECT_EQ(back.Second(), p.second);
    EXPECT_EQ(back.Millisecond(), p.millisecond);
    EXPECT_EQ(back.DayOfWeek(), oracleWeekday(p));
}

INSTANTIATE_TEST_SUITE_P(DateTime, CalendarParts,
                         ::testing::Values(Parts{1, 1, 1, 0, 0, 0, 0},              // first instant
                                           Parts{1970, 1, 1, 0, 0, 0, 0},           // Unix epoch
                                           Parts{1900, 2, 28, 23, 59, 59, 999},     // 1900 is no leap year
                                           Parts{1900, 3, 1, 0, 0, 0, 0},
                                           Parts{2000, 2, 29, 12, 30, 45, 500},     // 2000 is one
                                           Parts{2024, 12, 31, 23, 59, 59, 999},
                                           Parts{2038, 1, 19, 3, 14, 8, 0},         // past 32-bit seconds
                                           Parts{9999, 12, 31, 23, 59, 59, 999}));  // last day

TEST(DateTime, TheUnixEpochIsTheOriginTime) {
    EXPECT_EQ(DateTime::Utc(1970, 1, 1).Ticks(), 621355968000000000);
    // Seven fraction digits show single ticks, so this proves that MaxTicks is the very last tick
    // of year 9999.
    EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Utc).ToString("yyyy/MM/dd HH:mm:ss.fffffff"),
              "9999/12/31 23:59:59.9999999");
}

struct BadParts {
    Parts parts;
    std::string message;
};

class InvalidParts : public ::testing::TestWithParam<BadParts> {};

TEST_P(InvalidParts, AreRejectedWithTheFieldNamed) {
    const Parts p = GetParam().parts;
    try {
        // The constructor has to throw here, or FAIL ends the test. An exception of another type
        // is not caught below and fails the test as well.
        DateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond, DateTimeKind::Local);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Each row breaks one field only, so the message can name just that one. The upper limit for the
// day depends on month and year: 28 for February 2023, 30 for April.
INSTANTIATE_TEST_SUITE_P(
    DateTime, InvalidParts,
    ::testing::Values(BadParts{{0, 1, 1, 0, 0, 0, 0}, "DateTime year out of range: 0 (expected 1..9999)"},
                      BadParts{{2024, 13, 1, 0, 0, 0, 0}, "DateTime month out of range: 13 (expected 1..12)"},
                      BadParts{{2023, 2, 29, 0, 0, 0, 0}, "DateTime day out of range: 29 (expected 1..28)"},
                      BadParts{{2024, 4, 31, 0, 0, 0, 0}, "DateTime day out of range: 31 (expected 1..30)"},
                      BadParts{{2024, 1, 1, 24, 0, 0, 0}, "DateTime hour out of range: 24 (expected 0..23)"},
                      BadParts{{2024, 1, 1, 0, 60, 0, 0}, "DateTime minute out of range: 60 (expected 0..59)"},
                      BadParts{{2024, 1, 1, 0, 0, -1, 0}, "DateTime second out of range: -1 (expected 0..59)"},
                      BadParts{{2024, 1, 1, 0, 0, 0, 1000},
                               "DateTime millisecond out of range: 1000 (expected 0..999)"}));

TEST(DateTime, TicksOutsideTheCalendarAreRejected) {
    EXPECT_THROW(DateTime(-1, DateTimeKind::Utc), std::out_of_range);
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
    const DateTime last(DateTime::MaxTicks, DateTimeKind::Utc);
    // One tick beyond either end must throw, for arithmetic as well as for construction.
    EXPECT_THROW(last.AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime().AddTicks(-1), std::out_of_range);
    EXPECT_THROW(last.AddDays(1), std::out_of_range);
    // This many days makes about 1.7e21 ticks, more than 64 bits can hold. It must still end in
    // out_of_range and not wrap round to a valid date.
    EXPECT_THROW(last.AddDays(2'000'000'000), std::out_of_range);
    // A default DateTime stands at tick 0, so adding MaxTicks lands exactly on the last tick.
    EXPECT_EQ(DateTime().AddTicks(DateTime::MaxTicks), DateTime(DateTime::MaxTicks));
}

TEST(DateTime, DateAndAddDaysKeepTheClock) {
    const DateTime utc = DateTime::Utc(2024, 2, 28, 17, 45, 12, 250);
    EXPECT_EQ(utc.Date(), DateTime::Utc(2024, 2, 28));
    EXPECT_EQ(utc.AddDays(1), DateTime::Utc(2024, 2, 29, 17, 45, 12, 250));
    // 28 February is day 59 of the year (31 + 28), so going back 59 days ends on 31 December 2023.
    EXPECT_EQ(utc.AddDays(-59), DateTime::Utc(2023, 12, 31, 17, 45, 12, 250));

    const std::int64_t eightHours = 8 * DateTime::TicksPerHour;
    // WithOffset takes the ticks of the clock reading, not of the UTC instant; Date and AddDays
    // work on that reading and carry the offset along.
    const DateTime server = DateTime::WithOffset(utc.Ticks(), eightHours);
    EXPECT_EQ(server.Date().Kind(), DateTimeKind::FixedOffset);
    EXPECT_EQ(server.Date().OffsetTicks(), eightHours);
    EXPECT_EQ(server.AddDays(2).Ticks(), utc.AddDays(2).Ticks());
    EXPECT_EQ(server.AddDays(2).OffsetTicks(), eightHours);
}

TEST(DateTime, EqualityComparesReadingClockAndFixedOffset) {
    const std::int64_t ticks = DateTime::Utc(2024, 1, 1).Ticks();
    EXPECT_EQ(DateTime(ticks, DateTimeKind::Local), DateTime::Local(2024, 1, 1));
    // Equal ticks are not enough: the kinds must match too, and for FixedOffset the offsets as
    // well.
    EXPECT_NE(DateTime(ticks, DateTimeKind::Utc), DateTime(ticks, DateTimeKind::Local));
    EXPECT_NE(DateTime(ticks, DateTimeKind::Unspecified), DateTime(ticks, DateTimeKind::Local));
    EXPECT_NE(DateTime::WithOffset(ticks, DateTime::TicksPerHour), DateTime::WithOffset(ticks, 2 * DateTime::TicksPerHour));
    EXPECT_EQ(DateTime::WithOffset(ticks, DateTime::TicksPerHour), DateTime::WithOffset(ticks, DateTime::TicksPerHour));
}

TEST(DateTime, UtcAndFixedOffsetReadingsNameTheirInstant) {
    const DateTime utc = DateTime::Utc(2024, 6, 1, 12);
    EXPECT_EQ(utc.UtcTicks(), utc.Ticks());
    // 20:00 on a clock 8 hours ahead is 12:00 UTC, so UtcTicks subtracts the offset. DateTime::Utc
    // serves only to work out the ticks of the reading.
    const DateTime plusEight = DateTime::WithOffset(DateTime::Utc(2024, 6, 1, 20).Ticks(), 8 * DateTime::TicksPerHour);
    EXPECT_EQ(plusEight.UtcTicks(), utc.Ticks());
    // A negative offset goes the other way: 07:00 at five hours behind is 7 + 5 = 12:00 UTC.
    const DateTime minusFive = DateTime::WithOffset(DateTime::Utc(2024, 6, 1, 7).Ticks(), -5 * DateTime::TicksPerHour);
    EXPECT_EQ(minusFive.UtcTicks(), utc.Ticks());
}

TEST(DateTime, PrintsReadingAndClock) {
    std::ostringstream out;
    out << DateTime::Local(2024, 1, 1, 8) << " | " << DateTime::WithOffset(DateTime::Utc(1970, 1, 1, 8).Ticks(), 8 * DateTime::TicksPerHour);
    // The offset is printed in seconds, 8 * 3600 = 28800, and only for the FixedOffset value.
    EXPECT_EQ(out.str(), "2024/01/01 08:00:00.000 Local | 1970/01/01 08:00:00.000 FixedOffset 28800s");
}

} // namespace
} // namespace Tech::Vesk::Utils
