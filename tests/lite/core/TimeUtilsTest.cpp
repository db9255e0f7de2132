/*
 * Covers the parts of TimeUtils that depend on the current clock, the server offset and the
 * server's time zone, plus time texts and the tick stopwatch. The real clock can't be frozen, so
 * tests read it before and after a call and require the result to lie between, or move server time
 * to a chosen moment with AdjustMSTime. TIME_MS_OFFSET, the server zone and TZ are process-wide
 * state: a test that relies on one of them sets it first or needs it untouched. Expected instants
 * come from std::chrono and fmt, not from TimeUtils.
 */
#include "lite/core/TimeUtils.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "common/LogCapture.h"

namespace Tech::Vesk::Utils {
namespace {

using Logger::VeskLogType;

// Eight hours ahead of UTC, since a POSIX offset has the opposite sign to the usual notation.
constexpr const char* kPlusEight = "CST-8";
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

void UseZone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
}

// The device clock without any server offset. Two calls around a TimeUtils call give the lowest
// and highest value it may return.
std::int64_t DeviceMS() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Whole seconds only; callers that need milliseconds add them to the result.
std::int64_t UtcMS(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    using namespace std::chrono;
    const sys_days day = year{y} / month{mo} / std::chrono::day{d};
    return duration_cast<milliseconds>(day.time_since_epoch() + hours{h} + minutes{mi} + seconds{s}).count();
}

// The UTC text of Unix seconds, formatted without the code under test.
std::string UtcText(std::int64_t s) {
    return fmt::format("{:%Y/%m/%d %H:%M:%S}", fmt::gmtime(static_cast<std::time_t>(s)));
}

// The plain bounds apply only while no server offset is set, as the timestamps would otherwise be
// shifted away from the device clock.
TEST(TimeUtils, ClockReadsTheDeviceUtcClock) {
    UseZone(kNewYork);  // the zone must not matter
    const std::int64_t before = DeviceMS();
    const std::int64_t ms = TimeUtils::GetMSTimeStamp();
    const std::int64_t s = TimeUtils::GetTimeStamp();
    const std::int64_t after = DeviceMS();
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, after);
    // Both bounds are cut to whole seconds too, because a second that began before the first
    // reading is still a correct answer.
    EXPECT_GE(s, before / 1000);
    EXPECT_LE(s, after / 1000);
}

TEST(TimeUtils, AdjustMSTimeShiftsEveryTimestampToServerTime) {
    UseZone(kPlusEight);
    const std::int64_t before = DeviceMS();
    // The offset is the given server time minus the device time at the moment of the call, so it
    // outlives the call and keeps server time running.
    TimeUtils::AdjustMSTime(before + TimeUtils::OneHourMS);
    const std::int64_t adjusted = DeviceMS();
    const std::int64_t offset = TimeUtils::TIME_MS_OFFSET();
    // The device time read inside AdjustMSTime lies between before and adjusted. The offset is
    // therefore one hour at most, and falls short of it by no more than the time that passed
    // between the two readings.
    EXPECT_LE(offset, TimeUtils::OneHourMS);
    EXPECT_GE(offset, TimeUtils::OneHourMS - (adjusted - before));

    const std::int64_t ms = TimeUtils::GetMSTimeStamp();
    // The offset is fixed by now, so the usual before-and-after bounds apply once it is added to
    // both.
    EXPECT_GE(ms, adjusted + offset);
    EXPECT_LE(ms, DeviceMS() + offset);

    // A device reading converts with the same shift, local or UTC.
    EXPECT_EQ(TimeUtils::GetMSTimeStamp(DateTime::Local(2024, 1, 1, 8)), UtcMS(2024, 1, 1) + offset);
    // 08:00 at +8 and 00:00 UTC are the same instant, so both forms must give the same shifted
    // number.
    EXPECT_EQ(TimeUtils::GetMSTimeStamp(DateTime::Utc(2024, 1, 1)), UtcMS(2024, 1, 1) + offset);
    const std::int64_t nowBefore = DeviceMS();
    const std::int64_t now = TimeUtils::GetMSTimeStamp(DateTime::Now());
    // Taking the offset off again leaves a device time that can be compared with DeviceMS.
    EXPECT_GE(now - offset, nowBefore);
    EXPECT_LE(now - offset, DeviceMS());
}

TEST(TimeUtils, TodayZeroIsTheLocalMidnightOfServerNow) {
    UseZone(kPlusEight);
    // Noon local on 2024-05-06, whatever the device clock says.
    TimeUtils::AdjustMSTime(UtcMS(2024, 5, 6, 4));
    // 04:00 UTC is 12:00 at +8, and the midnight before it is 16:00 UTC of May 5.
    EXPECT_EQ(TimeUtils::GetTodayZeroMSTimeStamp(), UtcMS(2024, 5, 5, 16));
    EXPECT_EQ(TimeUtils::GetTodayZeroTimeStamp(), UtcMS(2024, 5, 5, 16) / 1000);
    // 00:30 local on 2024-05-07: a new day, although UTC still reads May 6.
    TimeUtils::AdjustMSTime(UtcMS(2024, 5, 6, 16, 30));
    // Only 30 minutes into the new local day, so a day cut by the UTC date would answer with the
    // wrong midnight.
    EXPECT_EQ(TimeUtils::GetTodayZeroMSTimeStamp(), UtcMS(2024, 5, 6, 16));
}

TEST(TimeUtils, TodayZeroWithoutOffsetIsTheDeviceDay) {
    UseZone(kNewYork);
    const std::int64_t first = TimeUtils::GetDayZeroMSTimeStamp(DateTime::Now());
    const std::int64_t today = TimeUtils::GetTodayZeroMSTimeStamp();
    const std::int64_t last = TimeUtils::GetDayZeroMSTimeStamp(DateTime::Now());
    // Midnight may pass between the calls, so the result may match the day seen before or the day
    // seen after.
    EXPECT_TRUE(today == first || today == last) << today;
    EXPECT_LE(today, DeviceMS());
    // The longest New York day has 25 hours, when the clocks go back, so its midnight is less than
    // that far behind.
    EXPECT_GT(today, DeviceMS() - 25 * TimeUtils::OneHourMS);
}

TEST(TimeUtils, TimestampsConvertToUtcReadings) {
    UseZone(kPlusEight);
    EXPECT_EQ(TimeUtils::TimeStamp2UTC(0), DateTime::Utc(1970, 1, 1));
    EXPECT_EQ(TimeUtils::TimeStamp2UTC(1'700'000'000), DateTime::Utc(2023, 11, 14, 22, 13, 20));
    // Negative times count back from the epoch: one millisecond before it is the last millisecond
    // of 1969, not zero.
    EXPECT_EQ(TimeUtils::MSTimeStamp2UTC(-1), DateTime::Utc(1969, 12, 31, 23, 59, 59, 999));
    EXPECT_EQ(TimeUtils::TimeStamp2Local(0).ToString(), "1970/01/01 08:00:00.000");
    EXPECT_EQ(TimeUtils::TimeStamp2Local(0).Kind(), DateTimeKind::Local);
}

TEST(TimeUtils, TimestampsBeyondTheCalendarStopAtItsEnds) {
    UseZone(kPlusEight);
    // These extremes are far too large to be held as 64-bit ticks, so the conversion has to limit
    // them before scaling.
    const auto max = std::numeric_limits<std::int64_t>::max();
    const auto min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(TimeUtils::MSTimeStamp2UTC(max).ToString(), "9999/12/31 23:59:59.999");
    EXPECT_EQ(TimeUtils::MSTimeStamp2UTC(min).ToString(), "0001/01/01 00:00:00.000");
    EXPECT_EQ(TimeUtils::MSTimeStamp2Local(max).ToString(), "9999/12/31 23:59:59.999");
    // The lower end is limited as a UTC time and then shifted by +8 hours, hence 08:00. In the
    // line above, the same shift would leave year 9999, so the reading stops at the last
    // millisecond.
    EXPECT_EQ(TimeUtils::MSTimeStamp2Local(min).ToString(), "0001/01/01 08:00:00.000");
    // With a zone behind UTC the lower end would fall into the year before 0001, so here it is the
    // shift itself that is limited.
    TimeUtils::ServerTimezoneOffset(-3600);
    EXPECT_EQ(TimeUtils::MSTimeStamp2Server(min).ToString(), "0001/01/01 00:00:00.000");
}

// An offset that was never set and an offset of zero both read back as 0. Only ServerTimezone
// tells them apart, and the kind of a server reading follows it: FixedOffset appears once an
// offset has been set, even a zero one. The first half needs a process in which no server offset
// is set.
TEST(ServerZone, AbsentUntilTheOffsetIsSet) {
    EXPECT_FALSE(TimeUtils::ServerTimezone().has_value());
    EXPECT_EQ(TimeUtils::ServerTimezoneOffset(), 0);
    EXPECT_EQ(TimeUtils::TimeStamp2Server(0), DateTime::Utc(1970, 1, 1));
    EXPECT_EQ(TimeUtils::MSTimeStamp2Server(1500), TimeUtils::MSTimeStamp2UTC(1500));

    TimeUtils::ServerTimezoneOffset(0);
    const auto zone = TimeUtils::ServerTimezone();
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(zone->Name(), "ServerTimezone");
    EXPECT_EQ(zone->UtcOffsetTicks(), 0);
    EXPECT_EQ(TimeUtils::TimeStamp2Server(0).Kind(), DateTimeKind::FixedOffset);
}

struct ServerCase {
    // Seconds to add to UTC, so positive values lie east; this is the opposite sign to the TZ
    // strings above.
    std::int32_t offsetSeconds;
    const char* epochReading;
};

class ServerOffset : public ::testing::TestWithParam<ServerCase> {};

// The local zone is New York, so the test shows that the server offset reaches neither the UTC nor
// the local reading.
TEST_P(ServerOffset, ShiftsTheServerReadingOnly) {
    UseZone(kNewYork);
    TimeUtils::ServerTimezoneOffset(GetParam().offsetSeconds);
    EXPECT_EQ(TimeUtils::ServerTimezoneOffset(), GetParam().offsetSeconds);
    ASSERT_TRUE(TimeUtils::ServerTimezone().has_value());
    EXPECT_EQ(TimeUtils::ServerTimezone()->UtcOffsetTicks(),
              std::int64_t{GetParam().offsetSeconds} * DateTime::TicksPerSecond);
    EXPECT_EQ(TimeUtils::TimeStamp2Server(0).ToString(), GetParam().epochReading);
    EXPECT_EQ(TimeUtils::MSTimeStamp2Server(0).ToString(), GetParam().epochReading);
    EXPECT_EQ(TimeUtils::TimeStamp2UTC(0).ToString(), "1970/01/01 00:00:00.000");
    EXPECT_EQ(TimeUtils::TimeStamp2Local(0).ToString(), "1969/12/31 19:00:00.000");
}

// 19800 seconds is 5 hours 30 minutes, and -1 shows that the offset is applied to the second, not
// rounded to minutes.
INSTANTIATE_TEST_SUITE_P(ServerZone, ServerOffset,
                         ::testing::Values(ServerCase{28800, "1970/01/01 08:00:00.000"},
                                           ServerCase{-18000, "1969/12/31 19:00:00.000"},
                                           ServerCase{19800, "1970/01/01 05:30:00.000"},
                                           ServerCase{-1, "1969/12/31 23:59:59.000"}));

TEST(ServerZone, ServerReadingsKeepTheirOwnOffset) {
    UseZone(kNewYork);  // a local zone far from the server's
    TimeUtils::ServerTimezoneOffset(28800);
    // The last millisecond of the server's day: 15:59:59.999 UTC plus 8 hours is 23:59:59.999.
    const std::int64_t ms = UtcMS(2024, 1, 1, 15, 59, 59) + 999;
    const DateTime server = TimeUtils::MSTimeStamp2Server(ms);
    EXPECT_EQ(server.ToString(), "2024/01/01 23:59:59.999");
    EXPECT_EQ(TimeUtils::GetMSTimeStamp(server), ms);
    // A later change of the server zone does not move a reading already taken.
    TimeUtils::ServerTimezoneOffset(-18000);
    // The DateTime holds the +8 offset it was made with. Looking up the current server zone
    // instead would now move the result by 13 hours.
    EXPECT_EQ(TimeUtils::GetMSTimeStamp(server), ms);
}

struct ServerDayCase {
    std::int64_t ms;
    std::int64_t dayZeroMS;
    std::int64_t nextFiveMS;
};

class ServerDay : public ::testing::TestWithParam<ServerDayCase> {};

// The day functions take the zone from the reading passed in, so New York as the local zone must
// have no effect.
TEST_P(ServerDay, BoundariesFollowTheServerZone) {
    UseZone(kNewYork);
    TimeUtils::ServerTimezoneOffset(28800);
    const DateTime server = TimeUtils::MSTimeStamp2Server(GetParam().ms);
    EXPECT_EQ(TimeUtils::GetDayZeroMSTimeStamp(server), GetParam().dayZeroMS);
    EXPECT_EQ(TimeUtils::GetNextMSTimeStamp(server, 5, 0, 0), GetParam().nextFiveMS);
}

// One millisecond separates the first two rows. It moves the day's start forward by 24 hours,
// while the next 05:00 stays the same. In the last row the reading is exactly 05:00, so the next
// one is a day later.
INSTANTIATE_TEST_SUITE_P(
    ServerZone, ServerDay,
    ::testing::Values(  // server midnight is 16:00 UTC, server 05:00 is 21:00 UTC
        ServerDayCase{UtcMS(2024, 1, 1, 15, 59, 59) + 999, UtcMS(2023, 12, 31, 16), UtcMS(2024, 1, 1, 21)},
        ServerDayCase{UtcMS(2024, 1, 1, 16), UtcMS(2024, 1, 1, 16), UtcMS(2024, 1, 1, 21)},
        ServerDayCase{UtcMS(2024, 1, 1, 20, 59, 59), UtcMS(2024, 1, 1, 16), UtcMS(2024, 1, 1, 21)},
        ServerDayCase{UtcMS(2024, 1, 1, 21), UtcMS(2024, 1, 1, 16), UtcMS(2024, 1, 2, 21)}));

enum class Clock { Utc, Local, Server };

struct TextCase {
    Clock clock;
    std::int64_t stamp;  // seconds, or ms for the 64-bit forms
    bool inMS;
    const char* expected;
};

// Picks the TimeUtils overload from the clock and the unit. The same number is wrapped both as
// seconds and as milliseconds, and inMS decides which of the two is meant.
std::string timeText(Clock clock, std::string_view format, std::int64_t stamp, bool inMS) {
    const std::chrono::seconds s{stamp};
    const std::chrono::milliseconds ms{stamp};
    switch (clock) {
    case Clock::Utc:
        return inMS ? TimeUtils::GetTimeStr(format, ms) : TimeUtils::GetTimeStr(format, s);
    case Clock::Local:
        return inMS ? TimeUtils::GetLocalTimeStr(format, ms) : TimeUtils::GetLocalTimeStr(format, s);
    // Leaves the switch for the return below, so the function returns on every path while the
    // switch still lists each enumerator.
    case Clock::Server:
        break;
    }
    return inMS ? TimeUtils::GetServerTimeStr(format, ms) : TimeUtils::GetServerTimeStr(format, s);
}

class TimeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(TimeText, FormatsTheTimestampOnItsClock) {
    UseZone(kPlusEight);
    // -5 hours against the local +8, so the three clocks give three different texts and a mix-up
    // can't pass.
    TimeUtils::ServerTimezoneOffset(-18000);
    const auto& c = GetParam();
    EXPECT_EQ(timeText(c.clock, TimeUtils::FMT_DATE_TIME, c.stamp, c.inMS), c.expected);
}

// 22:13:20 UTC is 06:13:20 of the next day at +8 and 17:13:20 at -5. The rows ending in 999 ms
// must print the same second, as milliseconds are cut off and not rounded up.
INSTANTIATE_TEST_SUITE_P(ServerZone, TimeText,
                         ::testing::Values(TextCase{Clock::Utc, 1'700'000'000, false, "2023/11/14 22:13:20"},
                                           TextCase{Clock::Local, 1'700'000'000, false, "2023/11/15 06:13:20"},
                                           TextCase{Clock::Server, 1'700'000'000, false, "2023/11/14 17:13:20"},
                                           TextCase{Clock::Utc, 1'700'000'000'999, true, "2023/11/14 22:13:20"},
                                           TextCase{Clock::Local, 1'700'000'000'999, true, "2023/11/15 06:13:20"},
                                           TextCase{Clock::Server, 1'700'000'000'999, true, "2023/11/14 17:13:20"},
                                           // Past 2^31 seconds (2038-01-19 03:14:08 UTC) nothing wraps.
                                           TextCase{Clock::Utc, 2'147'483'648, false, "2038/01/19 03:14:08"},
                                           TextCase{Clock::Local, 2'147'483'648, false, "2038/01/19 11:14:08"},
                                           TextCase{Clock::Server, 2'147'483'648, false, "2038/01/18 22:14:08"},
                                           TextCase{Clock::Utc, 2'147'483'648'000, true, "2038/01/19 03:14:08"},
                                           TextCase{Clock::Local, 2'147'483'648'000, true, "2038/01/19 11:14:08"},
                                           TextCase{Clock::Server, 2'147'483'648'000, true, "2038/01/18 22:14:08"},
                                           TextCase{Clock::Utc, 4'102'444'800, false, "2100/01/01 00:00:00"},
                                           TextCase{Clock::Utc, 4'102'444'800'000, true, "2100/01/01 00:00:00"}));

TEST(TimeUtils, SecondsPast2038StayRight) {
    UseZone(kPlusEight);
    // GetTimeStamp adds the offset to a converted reading, so the exact comparisons below need it
    // at zero.
    TimeUtils::TIME_MS_OFFSET(0);
    const std::int64_t s2040 = UtcMS(2040, 1, 1) / 1000;
    EXPECT_EQ(TimeUtils::TimeStamp2UTC(s2040), DateTime::Utc(2040, 1, 1));
    EXPECT_EQ(TimeUtils::TimeStamp2Local(s2040).ToString(), "2040/01/01 08:00:00.000");
    EXPECT_EQ(TimeUtils::GetTimeStamp(DateTime::Utc(2040, 1, 1)), s2040);
    EXPECT_EQ(TimeUtils::GetDayZeroTimeStamp(DateTime::Utc(2040, 1, 1, 12)), s2040);
    // A server clock in 2040: "now" follows it in every form.
    TimeUtils::AdjustMSTime(UtcMS(2040, 1, 1) + 500);
    EXPECT_GE(TimeUtils::GetTimeStamp(), s2040);
    // The server clock keeps running from the adjusted moment, so the test allows a minute for
    // slow machines.
    EXPECT_LE(TimeUtils::GetTimeStamp(), s2040 + 60);
    // 00:00 UTC on Jan 1 is 08:00 at +8, and that day began at 16:00 UTC of Dec 31, 2039.
    EXPECT_EQ(TimeUtils::GetTodayZeroTimeStamp(), UtcMS(2039, 12, 31, 16) / 1000);
    EXPECT_EQ(TimeUtils::GetTimeStr(TimeUtils::FMT_DATE).substr(0, 4), "2040");
    // Keeps a clock set to 2040 from leaking into later tests in the process. A failed EXPECT does
    // not end the test, so this line is still reached.
    TimeUtils::TIME_MS_OFFSET(0);
}

// The unit of a time text's timestamp is part of its type: a bare number,
// time_t among them, names no unit and does not compile.
template <class T>
concept TimeTextTakes = requires(T stamp) { TimeUtils::GetTimeStr(TimeUtils::FMT_DATE, stamp); };
static_assert(!TimeTextTakes<std::time_t>);
static_assert(!TimeTextTakes<std::int32_t>);
static_assert(!TimeTextTakes<std::int64_t>);
// These two guard the checks above: if the call stopped compiling for some other reason, the
// concept would be false for every type and the negative checks would pass without meaning.
static_assert(TimeTextTakes<std::chrono::seconds>);
static_assert(TimeTextTakes<std::chrono::milliseconds>);

TEST(TimeUtils, TimePatternsKnowSixFieldsAndCopyEverythingElse) {
    using namespace std::chrono_literals;
    // The fields are all different and, apart from the year, have one digit, so swapped fields or
    // missing zero padding would show.
    const std::chrono::seconds morning{UtcMS(2024, 3, 5, 7, 8, 9) / 1000};
    struct Case {
        const char* format;
        const char* want;
    };
    // The pattern is read from left to right, and letters left over after a full field are copied:
    // "ddd" is the day 05 plus a "d", and "yyyyy" is 2024 plus a "y". Quotes, backslashes and
    // percent signs have no special meaning, so a field between quotes is still replaced.
    const Case cases[] = {
        {"yyyy/MM/dd HH:mm:ss", "2024/03/05 07:08:09"},
        {"'lit'", "'lit'"},
        {"yy M d H m s h f t", "yy M d H m s h f t"},
        {"ddd MMM dddd MMMM", "05d 03M 0505 0303"},
        {"yyyyy yyy", "2024y yyy"},
        {"\\HH %d \"yyyy\"", "\\07 %d \"2024\""},
        {"HHmmss日", "070809日"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeUtils::GetTimeStr(c.format, morning), c.want) << c.format;
    // Milliseconds are not a field here, unlike in DateTime::ToString, so "fff" stays as text even
    // though the timestamp has 12 ms.
    EXPECT_EQ(TimeUtils::GetTimeStr("ss 'fff'", 1'709'622'489'012ms), "09 'fff'");
}

TEST(TimeUtils, ServerTimeTextIsUtcWithoutAServerZone) {
    EXPECT_EQ(TimeUtils::GetServerTimeStr(TimeUtils::FMT_DATE_TIME, std::chrono::seconds{1'700'000'000}),
              "2023/11/14 22:13:20");
}

TEST(TimeUtils, TimeTextOfNoTimestampIsNow) {
    UseZone(kPlusEight);
    // Zero and negative stamps both stand for "no timestamp", so the epoch itself can't be printed
    // this way.
    for (const std::int64_t stamp : {0, -5}) {
        const std::int64_t before = DeviceMS() / 1000;
        const std::string text = TimeUtils::GetTimeStr(TimeUtils::FMT_DATE_TIME, std::chrono::seconds{stamp});
        const std::int64_t after = DeviceMS() / 1000;
        // A second may tick over during the call, so either neighbouring second is accepted.
        EXPECT_TRUE(text == UtcText(before) || text == UtcText(after)) << text;
    }
    // "Now" is server time once an offset is set: a year ahead here.
    const std::int64_t yearMS = 365 * TimeUtils::OneDayMS;
    TimeUtils::TIME_MS_OFFSET(yearMS);
    const std::int64_t before = (DeviceMS() + yearMS) / 1000;
    const std::string text = TimeUtils::GetTimeStr(TimeUtils::FMT_DATE_TIME);
    const std::int64_t after = (DeviceMS() + yearMS) / 1000;
    EXPECT_TRUE(text == UtcText(before) || text == UtcText(after)) << text;
    // ms below one second count as no timestamp too
    const std::string fromMS = TimeUtils::GetLocalTimeStr(TimeUtils::FMT_DATE, std::chrono::milliseconds{999});
    EXPECT_NE(fromMS, "1970/01/01");
    TimeUtils::TIME_MS_OFFSET(0);
}

// StartTicks counts local time, so at +8 it runs eight hours ahead of UtcNow. Its values fit
// differences and EndTicks, not comparison with UTC ticks.
TEST(TimeUtils, StartTicksReadsTheLocalClock) {
    UseZone(kPlusEight);
    const std::int64_t eightHours = 8 * DateTime::TicksPerHour;
    const std::int64_t before = DateTime::UtcNow().Ticks();
    const std::int64_t ticks = TimeUtils::StartTicks();
    const std::int64_t after = DateTime::UtcNow().Ticks();
    EXPECT_GE(ticks, before + eightHours);
    EXPECT_LE(ticks, after + eightHours);
}

TEST(TimeUtils, EndTicksLogsTheElapsedMillisecondsAndChains) {
    Testing::LogCapture capture;
    // Moves the start back by 25 ms and 5 more ticks, so the first measurement exceeds 25 ms
    // without a sleep and has a fraction to print.
    const std::int64_t start = TimeUtils::StartTicks() - 25 * DateTime::TicksPerMillisecond - 5;
    // EndTicks returns the tick count at which it stopped, and that serves as the start of the
    // next step, so no time is lost between the two.
    const std::int64_t middle = TimeUtils::EndTicks(start, "load");
    const std::int64_t end = TimeUtils::EndTicks(middle, "parse");
    // Has to be fatal, because the messages are indexed below.
    ASSERT_EQ(capture.Count(), 2);
    // A millisecond has 10,000 ticks. Dividing as double keeps the fraction, which the log text
    // must show in the same form.
    const double firstMS = static_cast<double>(middle - start) / 10000.0;
    EXPECT_GT(firstMS, 25.0);
    EXPECT_EQ(capture.messages(VeskLogType::Debug)[0], fmt::format("load {}ms", firstMS));
    EXPECT_EQ(capture.messages(VeskLogType::Debug)[1],
              fmt::format("parse {}ms", static_cast<double>(end - middle) / 10000.0));
    EXPECT_GE(end, middle);
}

} // namespace
} // namespace Tech::Vesk::Utils
