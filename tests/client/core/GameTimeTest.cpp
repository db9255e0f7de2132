/*
 * Checks a game clock that reads as a base time plus the engine's real time since start, in
 * milliseconds. The fixture first brings real time to one second, so a base taken or set at that
 * point lies 1000 below the time it stands for. From there the tests step frames or call Adjust,
 * which moves the base, and compare the readings with values worked out from the inputs. Most
 * dates are fixed in UTC; where the device clock takes part, readings before and after the call
 * give bounds instead of one exact value.
 */
#include "client/core/GameTime.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <string>
#include <string_view>

#include "common/EngineFixture.h"
#include "common/LogCapture.h"
#include "lite/core/TimeUtils.h"
#include "engine/Time.h"

namespace Tech::Vesk::Client {
namespace {

using Logger::VeskLogType;
using Utils::TimeUtils;

std::int64_t DeviceMS() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t UtcMS(int y, unsigned mo, unsigned d, int h = 0, int mi = 0) {
    using namespace std::chrono;
    // From its own declaration on, the local variable hides the chrono type of the same name,
    // which is why the type is written with its full name in the initializer.
    const sys_days day = year{y} / month{mo} / std::chrono::day{d};
    return duration_cast<milliseconds>(day.time_since_epoch() + hours{h} + minutes{mi}).count();
}

std::string AdjustText(std::int64_t oldBase, std::int64_t newBase, std::string_view change, std::int64_t time,
                       std::int64_t trigger) {
    return fmt::format("Adjust localtime : {} -> {} ({}), Time : {}, TriggerTime : {}", oldBase, newBase, change, time,
                       trigger);
}

// The engine on the manual clock, one second of real time in: 0.25 s steps
// are exact in binary, so real time in ms is exact too.
class GameTimeTest : public Testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Nothing here reads GameTime: the base is taken at first use, and that is left to the
        // test body.
        StepFrames(4, 0.25f);
        ASSERT_EQ(Engine::Time::realtimeSinceStartup(), 1.0);
    }
};

TEST_F(GameTimeTest, BaseIsTakenAtFirstUseAndThenRunsWithRealTimeOnly) {
    TimeUtils::TIME_MS_OFFSET(TimeUtils::OneHourMS);  // server time counts from the start
    const std::int64_t before = DeviceMS();
    const std::int64_t base = GameTime::BaseTime();
    const std::int64_t after = DeviceMS();
    // The base is device time plus the offset, less the one second already run. The device clock
    // may tick during the call, so the readings on both sides bound the result.
    EXPECT_GE(base, before + TimeUtils::OneHourMS - 1000);
    EXPECT_LE(base, after + TimeUtils::OneHourMS - 1000);

    StepFrames(2, 0.25f);
    // Half a second more makes 1.5 s of real time, hence 1500.
    EXPECT_EQ(GameTime::GetMSTimeStamp(), base + 1500);
    EXPECT_EQ(GameTime::GetTimeStamp(), (base + 1500) / 1000);

    // A later change of the wall clock does not move the game clock.
    TimeUtils::TIME_MS_OFFSET(-TimeUtils::OneDayMS);
    EXPECT_EQ(GameTime::BaseTime(), base);
    EXPECT_EQ(GameTime::GetMSTimeStamp(), base + 1500);
}

TEST_F(GameTimeTest, UniqueStampsNeverRepeat) {
    const std::int64_t t = GameTime::GetMSTimeStamp();
    // Plain reads do not count as stamps handed out, so the last one is still 0.
    EXPECT_EQ(GameTime::LastMSTimeStamp(), 0);
    EXPECT_EQ(GameTime::GetUniqueMSTimeStamp(), t);
    EXPECT_EQ(GameTime::GetUniqueMSTimeStamp(), t + 1);  // same millisecond
    EXPECT_EQ(GameTime::GetUniqueMSTimeStamp(), t + 2);  // and again
    EXPECT_EQ(GameTime::LastMSTimeStamp(), t + 2);

    StepFrames(1, 0.25f);
    // The clock has moved past the last stamp, t + 2, so the stamp is the clock's own value again
    // and not the last one plus one.
    EXPECT_EQ(GameTime::GetUniqueMSTimeStamp(), t + 250);

    // Re-based a minute back, the stamps still go up.
    GameTime::Adjust(t - 60'000, 0, true);
    // The clock now reads t - 60000, below the last stamp t + 250, so the result is the last stamp
    // plus one.
    EXPECT_EQ(GameTime::GetUniqueMSTimeStamp(), t + 251);
    EXPECT_EQ(GameTime::LastMSTimeStamp(), t + 251);
}

TEST_F(GameTimeTest, SecondsPast2038StayRight) {
    // This date is 2208988800 s, more than the 2147483647 a signed 32-bit count can hold.
    const std::int64_t t = UtcMS(2040, 1, 1);
    GameTime::Adjust(t, 0, true);
    EXPECT_EQ(GameTime::GetTimeStamp(), t / 1000);
}

struct DriftCase {
    std::int64_t drift;  // ms, new base minus old
    bool force;
    bool rebases;
    const char* changeText;  // the change in seconds as logged
};

class GameTimeDrift : public GameTimeTest, public ::testing::WithParamInterface<DriftCase> {};

TEST_P(GameTimeDrift, RebasesOnlyFromFiveSecondsOrWhenForced) {
    const std::int64_t t0 = UtcMS(2024, 1, 1);
    // Forced, so the starting point does not depend on how far the device clock is from 2024.
    GameTime::Adjust(t0, 0, true);
    ASSERT_EQ(GameTime::BaseTime(), t0 - 1000);
    // Opened after the first Adjust, so that only the second one's log line is counted.
    Testing::LogCapture capture;

    const std::int64_t time = t0 + GetParam().drift;
    GameTime::Adjust(time, 0, GetParam().force);
    if (GetParam().rebases) {
        // With a drift of -12345 the clock moves to t0 - 12345 and the base to t0 - 13345, while
        // the log gives the change as -12.345.
        EXPECT_EQ(GameTime::BaseTime(), time - 1000);
        EXPECT_EQ(GameTime::GetMSTimeStamp(), time);
        ASSERT_EQ(capture.Count(), 1);
        EXPECT_TRUE(capture.Contains(VeskLogType::Debug, AdjustText(t0 - 1000, time - 1000, GetParam().changeText, time, 0)))
            << capture.messages()[0];
    } else {
        EXPECT_EQ(GameTime::BaseTime(), t0 - 1000);
        EXPECT_EQ(capture.Count(), 0);
    }
}

// The limit itself belongs to the rebasing side: 4999 leaves the base alone and 5000 moves it, in
// both directions. Force rebases and logs even when the change is 0.
INSTANTIATE_TEST_SUITE_P(GameTime, GameTimeDrift,
                         ::testing::Values(DriftCase{4999, false, false, ""}, DriftCase{-4999, false, false, ""},
                                           DriftCase{5000, false, true, "5"}, DriftCase{-5000, false, true, "-5"},
                                           DriftCase{-12'345, false, true, "-12.345"},
                                           DriftCase{100, true, true, "0.1"}, DriftCase{0, true, true, "0"}));

TEST_F(GameTimeTest, AdjustAddsHalfTheRoundTripAsLatency) {
    const std::int64_t time = UtcMS(2024, 1, 1);
    const std::int64_t oldBase = GameTime::BaseTime();
    Testing::LogCapture capture;
    const std::int64_t sentAt = TimeUtils::GetMSTimeStamp() - 600'000;  // ten minutes on the way
    const std::int64_t beforeMS = TimeUtils::GetMSTimeStamp();
    GameTime::Adjust(time, sentAt, false);
    const std::int64_t afterMS = TimeUtils::GetMSTimeStamp();

    // Solves base = time + latency - 1000 for the latency. The trip took at least 600000 ms, so
    // half of it is 300000 or slightly more.
    const std::int64_t latency = GameTime::BaseTime() - time + 1000;
    EXPECT_GE(latency, (beforeMS - sentAt) / 2);
    EXPECT_LE(latency, (afterMS - sentAt) / 2);
    ASSERT_EQ(capture.Count(), 1);
    const std::string logged = capture.messages(VeskLogType::Debug).at(0);
    const std::string head = fmt::format("Adjust localtime : {} -> {} (", oldBase, GameTime::BaseTime());
    const std::string tail = fmt::format("), Time : {}, TriggerTime : {}", time, latency);
    // The change text between head and tail depends on the device clock, so only the two ends are
    // compared.
    EXPECT_EQ(logged.substr(0, head.size()), head) << logged;
    EXPECT_GE(logged.size(), head.size() + tail.size());
    // Without min, a line shorter than the tail would wrap the unsigned start position and substr
    // would throw.
    EXPECT_EQ(logged.substr(logged.size() - std::min(logged.size(), tail.size())), tail) << logged;
}

// The four times are UTC milliseconds; the midnights and five o'clock are meant in the zone tz.
struct DayCase {
    const char* tz;
    std::int64_t now;
    std::int64_t todayZero;
    std::int64_t tomorrowZero;
    std::int64_t nextFive;  // next 05:00:00
};

class GameTimeDays : public GameTimeTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(GameTimeDays, FollowTheLocalCalendarOfTheGameClock) {
    ::setenv("TZ", GetParam().tz, 1);
    ::tzset();
    GameTime::Adjust(GetParam().now, 0, true);
    ASSERT_EQ(GameTime::GetMSTimeStamp(), GetParam().now);
    EXPECT_EQ(GameTime::GetTodayZeroMSTimeStamp(), GetParam().todayZero);
    EXPECT_EQ(GameTime::GetTomorrowZeroMSTimeStamp(), GetParam().tomorrowZero);
    EXPECT_EQ(GameTime::GetNextMSTimeStamp(5, 0, 0), GetParam().nextFive);
}

// In these zone strings the sign is reversed: CST-8 lies eight hours east of UTC, EST5 five hours
// west. In the first case 04:00 UTC is noon, so midnight was 16:00 UTC the day before, and the
// next five o'clock is tomorrow's, at 21:00 UTC. In the 23-hour case midnight shifts from 05:00 to
// 04:00 UTC, so adding a flat 24 hours would land an hour late.
INSTANTIATE_TEST_SUITE_P(
    GameTime, GameTimeDays,
    ::testing::Values(
        // 2024-05-06 12:00 at UTC+8
        DayCase{"CST-8", UtcMS(2024, 5, 6, 4), UtcMS(2024, 5, 5, 16), UtcMS(2024, 5, 6, 16), UtcMS(2024, 5, 6, 21)},
        // 2024-05-06 04:59 at UTC+8: five o'clock is still ahead today
        DayCase{"CST-8", UtcMS(2024, 5, 5, 20, 59), UtcMS(2024, 5, 5, 16), UtcMS(2024, 5, 6, 16),
                UtcMS(2024, 5, 5, 21)},
        // 2024-05-06 23:00 at UTC-5
        DayCase{"EST5", UtcMS(2024, 5, 7, 4), UtcMS(2024, 5, 6, 5), UtcMS(2024, 5, 7, 5), UtcMS(2024, 5, 7, 10)},
        // 2024-03-10 12:00 EDT: a 23-hour day, tomorrow starts 23 h after today
        DayCase{"EST5EDT,M3.2.0,M11.1.0", UtcMS(2024, 3, 10, 16), UtcMS(2024, 3, 10, 5), UtcMS(2024, 3, 11, 4),
                UtcMS(2024, 3, 11, 9)},
        // 2024-11-03 12:00 EST: a 25-hour day
        DayCase{"EST5EDT,M3.2.0,M11.1.0", UtcMS(2024, 11, 3, 17), UtcMS(2024, 11, 3, 4), UtcMS(2024, 11, 4, 5),
                UtcMS(2024, 11, 4, 10)}));

} // namespace
} // namespace Tech::Vesk::Client
