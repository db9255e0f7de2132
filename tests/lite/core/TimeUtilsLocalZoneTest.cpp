/*
 * Checks how TimeUtils turns instants into readings of a local time zone and back, above all on
 * days when the zone's offset changes. The bulk of it is tables of cases: a row names a zone, a
 * test body installs it with UseZone, calls TimeUtils and compares the answer with an instant that
 * UtcMS computes through std::chrono alone. The zone sits in the TZ environment variable, which
 * the whole process shares, so a test has to set it before its first conversion. TimeUtils also
 * holds a process-wide millisecond offset, which the conversion tests expect to be zero.
 */
#include "lite/core/TimeUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

namespace Tech::Vesk::Utils {
namespace {

// POSIX zone rules, so the cases need no zone database on the machine.
constexpr const char* kUtc = "UTC0";
// POSIX offsets count what must be added to local time to reach UTC, so -8 means eight hours ahead
// of UTC.
constexpr const char* kPlusEight = "CST-8";
// Angle brackets are needed because the abbreviation holds a sign and digits. The offset 3:30 puts
// local time three and a half hours behind UTC.
constexpr const char* kMinusThreeThirty = "<-0330>3:30";
// M3.2.0 is the second Sunday of March and M11.1.0 the first Sunday of November; a rule without a
// time switches at 02:00 local.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";  // 2024: Mar 10 02:00 -> 03:00, Nov 3 02:00 -> 01:00
// The /24 moves the switch to the end of the first Saturday, so the reading 00:00 of the following
// Sunday never occurs in September.
constexpr const char* kMidnightJump = "<-04>4<-03>,M9.1.6/24,M4.1.6/24";  // 2024: Sep 7 24:00 -> Sep 8 01:00

void UseZone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
}

// Independent oracle: Unix ms of a UTC calendar time.
std::int64_t UtcMS(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    using namespace std::chrono;
    // The type is written as std::chrono::day because the variable being declared already hides
    // the plain name day here.
    const sys_days day = year{y} / month{mo} / std::chrono::day{d};
    return duration_cast<milliseconds>(day.time_since_epoch() + hours{h} + minutes{mi} + seconds{s} +
                                       milliseconds{ms})
        .count();
}

// Runs down to milliseconds, so a lost or rounded millisecond shows up in the compared text.
constexpr const char* kFull = "yyyy/MM/dd HH:mm:ss.fff";

struct ToLocalCase {
    const char* tz;
    std::int64_t ms;
    const char* local;
};

class UtcToLocal : public ::testing::TestWithParam<ToLocalCase> {};

// Goes from instant to reading and back. The two 01:30 rows of Nov 3 have the same text but
// instants an hour apart, so the trip back works only if the DateTime carries more than its
// calendar fields.
TEST_P(UtcToLocal, ShowsTheZonesReadingAndTurnsBackIntoTheSameInstant) {
    UseZone(GetParam().tz);
    const DateTime local = TimeUtils::MSTimeStamp2Local(GetParam().ms);
    EXPECT_EQ(local.ToString(kFull), GetParam().local);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(TimeUtils::GetMSTimeStamp(local), GetParam().ms);
}

// The New York spring row at 07:00 UTC would be 02:00 at -5, which is skipped, so it reads 03:00
// at -4. Likewise 04:00 UTC on Sep 8 would be midnight at -4 and reads 01:00 at -3.
INSTANTIATE_TEST_SUITE_P(
    LocalZone, UtcToLocal,
    ::testing::Values(ToLocalCase{kUtc, 0, "1970/01/01 00:00:00.000"},
                      ToLocalCase{kPlusEight, 0, "1970/01/01 08:00:00.000"},
                      ToLocalCase{kPlusEight, UtcMS(2024, 5, 6, 15, 59, 59, 999), "2024/05/06 23:59:59.999"},
                      ToLocalCase{kMinusThreeThirty, 0, "1969/12/31 20:30:00.000"},
                      ToLocalCase{kNewYork, UtcMS(2024, 1, 15, 17), "2024/01/15 12:00:00.000"},
                      ToLocalCase{kNewYork, UtcMS(2024, 7, 1, 16), "2024/07/01 12:00:00.000"},
                      // spring forward: the hour from 02:00 is skipped
                      ToLocalCase{kNewYork, UtcMS(2024, 3, 10, 6, 59, 59, 999), "2024/03/10 01:59:59.999"},
                      ToLocalCase{kNewYork, UtcMS(2024, 3, 10, 7), "2024/03/10 03:00:00.000"},
                      // fall back: 01:30 is shown twice, both turn back into their own instant
                      ToLocalCase{kNewYork, UtcMS(2024, 11, 3, 5, 30), "2024/11/03 01:30:00.000"},
                      ToLocalCase{kNewYork, UtcMS(2024, 11, 3, 6, 30), "2024/11/03 01:30:00.000"},
                      ToLocalCase{kMidnightJump, UtcMS(2024, 9, 8, 3, 59, 59), "2024/09/07 23:59:59.000"},
                      ToLocalCase{kMidnightJump, UtcMS(2024, 9, 8, 4), "2024/09/08 01:00:00.000"}));

struct ToUtcCase {
    const char* tz;
    DateTime time;
    std::int64_t ms;
};

class ReadingToInstant : public ::testing::TestWithParam<ToUtcCase> {};

// The expected values leave out the clock offset that GetMSTimeStamp adds to a converted reading,
// so they hold while that offset is zero.
TEST_P(ReadingToInstant, TakesReadingsNotMarkedUtcAsLocal) {
    UseZone(GetParam().tz);
    EXPECT_EQ(TimeUtils::GetMSTimeStamp(GetParam().time), GetParam().ms);
    // The rows are whole seconds after 1970, so dividing by 1000 loses nothing and rounding
    // direction does not matter.
    EXPECT_EQ(TimeUtils::GetTimeStamp(GetParam().time), GetParam().ms / 1000);
}

// Midnight of Jan 1 at +8 is 16:00 UTC of Dec 31, for a local and an unspecified reading alike,
// while a UTC reading ignores the zone. On Nov 3, 01:30 takes the earlier offset, -4, giving 05:30
// UTC; 02:00 occurs once, at -5, giving 07:00 UTC.
INSTANTIATE_TEST_SUITE_P(
    LocalZone, ReadingToInstant,
    ::testing::Values(ToUtcCase{kPlusEight, DateTime::Local(2024, 1, 1), UtcMS(2023, 12, 31, 16)},
                      ToUtcCase{kPlusEight, DateTime(2024, 1, 1, 0, 0, 0, 0), UtcMS(2023, 12, 31, 16)},  // unspecified
                      ToUtcCase{kPlusEight, DateTime::Utc(2024, 1, 1), UtcMS(2024, 1, 1)},
                      ToUtcCase{kMinusThreeThirty, DateTime::Local(2024, 1, 1), UtcMS(2024, 1, 1, 3, 30)},
                      ToUtcCase{kNewYork, DateTime::Local(2024, 1, 15, 12), UtcMS(2024, 1, 15, 17)},
                      ToUtcCase{kNewYork, DateTime::Local(2024, 7, 1, 12), UtcMS(2024, 7, 1, 16)},
                      // a skipped reading lands just after the gap: 02:30 EST is 03:30 EDT
                      ToUtcCase{kNewYork, DateTime::Local(2024, 3, 10, 2, 30), UtcMS(2024, 3, 10, 7, 30)},
                      // a reading shown twice means its first pass
                      ToUtcCase{kNewYork, DateTime::Local(2024, 11, 3, 1, 30), UtcMS(2024, 11, 3, 5, 30)},
                      ToUtcCase{kNewYork, DateTime::Local(2024, 11, 3, 2, 0), UtcMS(2024, 11, 3, 7)}));

TEST(LocalZone, FollowsTheZoneSetAtRunTime) {
    UseZone(kUtc);
    EXPECT_EQ(TimeUtils::MSTimeStamp2Local(0).ToString(kFull), "1970/01/01 00:00:00.000");
    // Only setenv, no tzset: each lookup re-reads TZ.
    ::setenv("TZ", kPlusEight, 1);
    const DateTime eight = TimeUtils::MSTimeStamp2Local(0);
    EXPECT_EQ(eight.ToString(kFull), "1970/01/01 08:00:00.000");
    // A local reading is placed in the zone in force when it becomes an instant.
    UseZone(kUtc);
    // The reading came from instant 0 but says 08:00. Under UTC that is 8 hours after the epoch,
    // so a local DateTime does not remember the zone it was made in.
    EXPECT_EQ(TimeUtils::GetMSTimeStamp(eight), UtcMS(1970, 1, 1, 8));
}

struct DayZeroCase {
    const char* tz;
    DateTime date;
    std::int64_t dayZeroMS;
};

class DayZero : public ::testing::TestWithParam<DayZeroCase> {};

TEST_P(DayZero, IsMidnightOfTheDayInTheReadingsOwnZone) {
    UseZone(GetParam().tz);
    // With a zero offset, a day boundary that wrongly included it would still pass; with one hour
    // it would miss by 3,600,000 ms.
    TimeUtils::TIME_MS_OFFSET(TimeUtils::OneHourMS);  // never added to day boundaries
    EXPECT_EQ(TimeUtils::GetDayZeroMSTimeStamp(GetParam().date), GetParam().dayZeroMS);
    EXPECT_EQ(TimeUtils::GetDayZeroTimeStamp(GetParam().date), GetParam().dayZeroMS / 1000);
}

// The start of a day can't be found by subtracting the time of day. Noon on Mar 10 in New York is
// 16:00 UTC, and 12 hours earlier is 04:00, but midnight was still at -5 and so fell at 05:00 UTC.
INSTANTIATE_TEST_SUITE_P(
    LocalZone, DayZero,
    ::testing::Values(DayZeroCase{kUtc, DateTime::Utc(2024, 5, 6, 23, 59, 59, 999), UtcMS(2024, 5, 6)},
                      DayZeroCase{kUtc, DateTime::Utc(2024, 5, 7), UtcMS(2024, 5, 7)},
                      DayZeroCase{kPlusEight, DateTime::Local(2024, 5, 6, 23, 59, 59, 999), UtcMS(2024, 5, 5, 16)},
                      DayZeroCase{kPlusEight, DateTime::Local(2024, 5, 7), UtcMS(2024, 5, 6, 16)},
                      DayZeroCase{kPlusEight, DateTime::Utc(2024, 5, 6, 20), UtcMS(2024, 5, 6)},  // UTC day
                      DayZeroCase{kMinusThreeThirty, DateTime::Local(2024, 5, 6, 0, 0, 0, 1), UtcMS(2024, 5, 6, 3, 30)},
                      DayZeroCase{kNewYork, DateTime::Local(2024, 3, 10, 12), UtcMS(2024, 3, 10, 5)},  // 23-hour day
                      DayZeroCase{kNewYork, DateTime::Local(2024, 11, 3, 23), UtcMS(2024, 11, 3, 4)},  // 25-hour day
                      // midnight itself is skipped: the day starts at 01:00
                      DayZeroCase{kMidnightJump, DateTime::Local(2024, 9, 8, 12), UtcMS(2024, 9, 8, 4)}));

struct NextCase {
    const char* tz;
    DateTime date;
    int hour, minute, second;
    std::int64_t nextMS;
};

class NextTime : public ::testing::TestWithParam<NextCase> {};

// "Strictly after" means that a date already at the asked time moves on to the next day: 05:00
// asked at 05:00 gives tomorrow's 05:00.
TEST_P(NextTime, IsTheFirstSuchReadingStrictlyAfterTheDate) {
    UseZone(GetParam().tz);
    const auto& c = GetParam();
    EXPECT_EQ(TimeUtils::GetNextMSTimeStamp(c.date, c.hour, c.minute, c.second), c.nextMS);
}

// From Mar 9 06:00 the next 05:00 in New York is at -4, hence 09:00 UTC. Adding 24 hours to the
// 05:00 of Mar 9, which was 10:00 UTC, would be an hour late.
INSTANTIATE_TEST_SUITE_P(
    LocalZone, NextTime,
    ::testing::Values(
        NextCase{kPlusEight, DateTime::Local(2024, 5, 6, 4, 59, 59), 5, 0, 0, UtcMS(2024, 5, 5, 21)},
        NextCase{kPlusEight, DateTime::Local(2024, 5, 6, 4, 59, 59, 999), 5, 0, 0, UtcMS(2024, 5, 5, 21)},
        NextCase{kPlusEight, DateTime::Local(2024, 5, 6, 5), 5, 0, 0, UtcMS(2024, 5, 6, 21)},
        NextCase{kPlusEight, DateTime::Local(2024, 12, 31, 23), 0, 0, 0, UtcMS(2024, 12, 31, 16)},  // over the year
        NextCase{kPlusEight, DateTime::Utc(2024, 5, 6, 4, 59, 59), 5, 0, 0, UtcMS(2024, 5, 6, 5)},  // UTC clock
        NextCase{kMinusThreeThirty, DateTime::Local(2024, 5, 6, 23, 30), 0, 15, 30, UtcMS(2024, 5, 7, 3, 45, 30)},
        NextCase{kUtc, DateTime::Utc(2024, 2, 28, 23, 59, 59), 0, 0, 0, UtcMS(2024, 2, 29)},
        // the next calendar day's 05:00, even when that day starts another offset
        NextCase{kNewYork, DateTime::Local(2024, 3, 9, 6), 5, 0, 0, UtcMS(2024, 3, 10, 9)},
        NextCase{kNewYork, DateTime::Local(2024, 11, 2, 6), 5, 0, 0, UtcMS(2024, 11, 3, 10)},
        // 02:30 does not exist on Mar 10; its stand-in is 03:30 EDT
        NextCase{kNewYork, DateTime::Local(2024, 3, 10, 1), 2, 30, 0, UtcMS(2024, 3, 10, 7, 30)}));

TEST(LocalZone, NextTimeDuringARepeatedHourIsNeverInThePast) {
    UseZone(kNewYork);
    // 01:30 EST, the second pass of 01:xx: the day's 01:45 (first pass, EDT) is over.
    const DateTime secondPass = TimeUtils::MSTimeStamp2Local(UtcMS(2024, 11, 3, 6, 30));
    // Comparing clock readings alone would put 01:45 after 01:30 and return 05:45 UTC, which has
    // passed. The second 01:45, at 06:45 UTC, is not used either, as a repeated reading stands for
    // its first pass, so the result is the next day.
    EXPECT_EQ(TimeUtils::GetNextMSTimeStamp(secondPass, 1, 45, 0), UtcMS(2024, 11, 4, 6, 45));
    EXPECT_EQ(TimeUtils::GetNextMSTimeStamp(secondPass, 1, 30, 0), UtcMS(2024, 11, 4, 6, 30));
    // 02:00 is shown once that day, at -5, and still lies half an hour ahead.
    EXPECT_EQ(TimeUtils::GetNextMSTimeStamp(secondPass, 2, 0, 0), UtcMS(2024, 11, 3, 7));
}

TEST(LocalZone, NextTimeRejectsPartsOutOfRange) {
    UseZone(kUtc);
    const DateTime date = DateTime::Utc(2024, 1, 1);
    // Turns the outcome into text, so the whole message can be compared and a call that does not
    // throw gives a readable mismatch. An exception of another type would pass through and fail
    // the test.
    const auto message = [&](int h, int m, int s) {
        try {
            TimeUtils::GetNextMSTimeStamp(date, h, m, s);
        } catch (const std::out_of_range& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    // The three bad values lie just outside their ranges, and the other parts are valid, so the
    // message must name the right part.
    EXPECT_EQ(message(24, 0, 0), "TimeUtils hour out of range: 24 (expected 0..23)");
    EXPECT_EQ(message(0, -1, 0), "TimeUtils minute out of range: -1 (expected 0..59)");
    EXPECT_EQ(message(0, 0, 60), "TimeUtils second out of range: 60 (expected 0..59)");
    // The upper ends themselves are allowed.
    EXPECT_EQ(message(23, 59, 59), "no exception");
}

} // namespace
} // namespace Tech::Vesk::Utils
