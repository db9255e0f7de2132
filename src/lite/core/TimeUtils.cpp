/*
 * Turns the device's UTC clock into Unix timestamps, and timestamps into calendar readings and
 * pattern text. Values cross between the two scales in msOfUtcTicks and utcTicksOfMS; calls that
 * take seconds widen them to milliseconds and share the same path. The mutable state is one
 * TimeUtilsState with the clock shift and the server zone, written by setters that first check for
 * the main thread and read through atomics. The shift is added only in the two GetMSTimeStamp
 * overloads, so day starts and calendar conversions use their input as given.
 */
#include "lite/core/TimeUtils.h"

#include <fmt/format.h>

#include <atomic>
#include <climits>
#include <stdexcept>

#include "lite/core/FacadeContext.h"
#include "lite/core/Text.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Utils {
namespace {

// Read from any thread without a lock: every field is atomic.
struct TimeUtilsState {
    static constexpr FacadeInfo Facade{"TimeUtils", FacadeLayer::Lite, FacadeThreads::Any};
    std::atomic<std::int64_t> msOffset{0};                  // TIME_MS_OFFSET, ms
    std::atomic<std::int64_t> serverTimezoneOffsetTicks{0}; // 100-ns ticks
    std::atomic<bool> hasServerTimezone{false};
};

TimeUtilsState& state() { return FacadeContext<TimeUtilsState>::Get(); }

// Timestamps outside the calendar (years 1..9999) land on its ends.
constexpr std::int64_t kMinMS = -TimeUtils::ORIGIN_TIME / DateTime::TicksPerMillisecond;
// The division truncates, so the largest accepted millisecond still multiplies back to no more
// than MaxTicks.
constexpr std::int64_t kMaxMS = (DateTime::MaxTicks - TimeUtils::ORIGIN_TIME) / DateTime::TicksPerMillisecond;

// Clamping comes before the multiplication, so even the INT64_MIN or INT64_MAX that msOfSeconds
// returns cannot overflow here.
std::int64_t utcTicksOfMS(std::int64_t ms) {
    if (ms < kMinMS) ms = kMinMS;
    if (ms > kMaxMS) ms = kMaxMS;
    return TimeUtils::ORIGIN_TIME + ms * DateTime::TicksPerMillisecond;
}

// Seconds far outside the calendar saturate rather than overflow; the
// calendar clamps them anyway.
std::int64_t msOfSeconds(std::int64_t s) {
    // 9223372036854775 s still multiplies to 9223372036854775000 ms; one second more saturates to
    // INT64_MAX.
    constexpr std::int64_t limit = INT64_MAX / 1000;
    return s > limit ? INT64_MAX : (s < -limit ? INT64_MIN : s * 1000);
}

// Rounds toward zero, so an instant before 1970 lands on the later millisecond: -15,000 ticks give
// -1 ms, not -2.
std::int64_t msOfUtcTicks(std::int64_t utcTicks) {
    return (utcTicks - TimeUtils::ORIGIN_TIME) / DateTime::TicksPerMillisecond;
}

// A zone offset can push a reading near year 1 or 9999 over the edge. It is held at the end
// because DateTime::WithOffset throws on such ticks.
std::int64_t clampTicks(std::int64_t ticks) {
    return ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks);
}

std::int64_t seconds(std::int64_t ms) { return ms / 1000; }

// The zero default of the time texts lands here. Now includes the clock shift, since GetTimeStamp
// adds it, and the texts can never show the epoch instant itself or an earlier one.
std::int64_t secondsOrNow(std::chrono::seconds s) { return s.count() <= 0 ? TimeUtils::GetTimeStamp() : s.count(); }

std::chrono::seconds secondsOf(std::chrono::milliseconds ms) {
    return std::chrono::duration_cast<std::chrono::seconds>(ms); // toward zero, as ms / 1000
}

// Fills from the last digit backwards, which yields the leading zeros: 7 at width 2 becomes "07".
// The width must not exceed the four-character buffer, the value must not be negative, and digits
// beyond the width are dropped.
void appendDigits(std::string& out, int value, int width) {
    char digits[4];
    for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
    out.append(digits, static_cast<std::size_t>(width));
}

// The time pattern: the six fields, and everything else copied.
std::string timeText(const DateTime& time, std::string_view format) {
    std::string out;
    out.reserve(format.size() + 4);
    std::size_t i = 0;
    while (i < format.size()) {
        const std::string_view rest = format.substr(i);
        if (rest.starts_with("yyyy")) {
            appendDigits(out, time.Year(), 4);
            i += 4;
            continue;
        }
        // Hour, minute and second can be 0, so -1 marks "no field here".
        int field = -1;
        // Matching is case-sensitive (MM month, mm minute) and runs from the left: "MMM" gives the
        // two month digits and then a plain M.
        if (rest.starts_with("MM")) field = time.Month();
        else if (rest.starts_with("dd")) field = time.Day();
        else if (rest.starts_with("HH")) field = time.Hour();
        else if (rest.starts_with("mm")) field = time.Minute();
        else if (rest.starts_with("ss")) field = time.Second();
        if (field >= 0) {
            appendDigits(out, field, 2);
            i += 2;
        } else {
            // Incomplete fields such as "yy" or a single "d" also end up here and are copied as
            // text.
            out.push_back(format[i++]);
        }
    }
    return out;
}

// Runs before any date arithmetic, so 24:00:00 throws instead of rolling over to the next day.
void checkTimeOfDay(int hour, int minute, int second) {
    const auto check = [](const char* name, int value, int hi) {
        if (value < 0 || value > hi)
            throw std::out_of_range(fmt::format("TimeUtils {} out of range: {} (expected 0..{})", name, value, hi));
    };
    check("hour", hour, 23);
    check("minute", minute, 59);
    check("second", second, 59);
}

} // namespace

// The shifted ticks are the wall reading, and the offset is stored beside them so that UtcTicks
// can subtract it again: at +8 h, 00:00 UTC reads 08:00. A reading clamped at a calendar end no
// longer maps back to the same instant.
DateTime FixedTimeZone::FromUtcTicks(std::int64_t utcTicks) const {
    return DateTime::WithOffset(clampTicks(utcTicks + utcOffsetTicks_), utcOffsetTicks_);
}

std::int64_t TimeUtils::GetMSTimeStamp() { return msOfUtcTicks(DateTime::UtcNow().Ticks()) + state().msOffset.load(); }

// The shift applies to a given time too, so converting the result back with MSTimeStamp2UTC
// returns the same instant only while the shift is 0.
std::int64_t TimeUtils::GetMSTimeStamp(const DateTime& time) {
    return msOfUtcTicks(time.UtcTicks()) + state().msOffset.load();
}

std::int64_t TimeUtils::GetTimeStamp() { return seconds(GetMSTimeStamp()); }

std::int64_t TimeUtils::GetTimeStamp(const DateTime& time) { return seconds(GetMSTimeStamp(time)); }

std::int64_t TimeUtils::TIME_MS_OFFSET() { return state().msOffset.load(); }

void TimeUtils::TIME_MS_OFFSET(std::int64_t ms) {
    MainThread::Check("TimeUtils");
    state().msOffset.store(ms);
}

void TimeUtils::AdjustMSTime(std::int64_t unixTimeStamp) {
    MainThread::Check("TimeUtils");
    // Measured against the raw device clock, not GetMSTimeStamp(), so a second call replaces the
    // earlier shift instead of adding to it. With the device at 1,000 ms and the server at 1,500
    // the shift is 500; if the device clock is changed later, timestamps move with it until the
    // next call.
    state().msOffset.store(unixTimeStamp - msOfUtcTicks(DateTime::UtcNow().Ticks()));
}

std::int32_t TimeUtils::ServerTimezoneOffset() {
    return static_cast<std::int32_t>(state().serverTimezoneOffsetTicks.load() / DateTime::TicksPerSecond);
}

void TimeUtils::ServerTimezoneOffset(std::int32_t seconds) {
    MainThread::Check("TimeUtils");
    TimeUtilsState& s = state();
    // The offset goes first, so a reader that sees the zone sees its offset.
    s.serverTimezoneOffsetTicks.store(static_cast<std::int64_t>(seconds) * DateTime::TicksPerSecond);
    // An offset of 0 also counts as set. Both stores use the default sequentially consistent
    // order, which is what lets readers on other threads rely on their sequence.
    s.hasServerTimezone.store(true);
}

std::optional<FixedTimeZone> TimeUtils::ServerTimezone() {
    TimeUtilsState& s = state();
    // The flag is read before the offset, mirroring the order of the stores in the setter.
    if (!s.hasServerTimezone.load()) return std::nullopt;
    // Built anew on each call, so a zone the caller keeps does not follow later changes of the
    // offset.
    return FixedTimeZone(std::string(ServerTimezoneName), s.serverTimezoneOffsetTicks.load());
}

// The shifted clock picks the day, but the local zone decides where it starts: at 23:50 local with
// a shift of 20 minutes, the result is the start of tomorrow.
std::int64_t TimeUtils::GetTodayZeroMSTimeStamp() {
    // Without an offset GetMSTimeStamp() is the device's own now.
    return GetDayZeroMSTimeStamp(MSTimeStamp2Local(GetMSTimeStamp()));
}

std::int64_t TimeUtils::GetTodayZeroTimeStamp() { return seconds(GetTodayZeroMSTimeStamp()); }

// Date() keeps the reading's kind, so midnight is converted in its own zone: 1970-01-02 10:00 at
// +8 h starts its day at 16:00 UTC on January 1, which is 57,600,000 ms.
std::int64_t TimeUtils::GetDayZeroMSTimeStamp(const DateTime& date) { return msOfUtcTicks(date.Date().UtcTicks()); }

std::int64_t TimeUtils::GetDayZeroTimeStamp(const DateTime& date) { return seconds(GetDayZeroMSTimeStamp(date)); }

std::int64_t TimeUtils::GetNextMSTimeStamp(const DateTime& date, int hour, int minute, int second) {
    checkTimeOfDay(hour, minute, second);
    const DateTime sameDay = date.Date().AddTicks(hour * DateTime::TicksPerHour + minute * DateTime::TicksPerMinute +
                                                  second * DateTime::TicksPerSecond);
    const std::int64_t sameDayUtc = sameDay.UtcTicks();
    // Both sides are compared as UTC instants, and strictly: asking for 05:00:00 at exactly
    // 05:00:00 gives tomorrow's. On the calendar's last day, a time already reached makes AddDays
    // throw std::out_of_range.
    if (sameDayUtc > date.UtcTicks()) return msOfUtcTicks(sameDayUtc);
    // The next calendar day, not 86400 s later: across a daylight-saving
    // change the two differ by the change.
    return msOfUtcTicks(sameDay.AddDays(1).UtcTicks());
}

DateTime TimeUtils::TimeStamp2UTC(std::int64_t s) { return MSTimeStamp2UTC(msOfSeconds(s)); }

DateTime TimeUtils::MSTimeStamp2UTC(std::int64_t ms) { return DateTime(utcTicksOfMS(ms), DateTimeKind::Utc); }

DateTime TimeUtils::TimeStamp2Local(std::int64_t s) { return MSTimeStamp2Local(msOfSeconds(s)); }

DateTime TimeUtils::MSTimeStamp2Local(std::int64_t ms) { return DateTime::LocalFromUtcTicks(utcTicksOfMS(ms)); }

DateTime TimeUtils::TimeStamp2Server(std::int64_t s) { return MSTimeStamp2Server(msOfSeconds(s)); }

DateTime TimeUtils::MSTimeStamp2Server(std::int64_t ms) {
    // The zone is fetched once, so one reading never mixes two offsets. Without a zone the result
    // is marked Utc, which compares unequal to a FixedOffset reading even when that offset is 0.
    const auto zone = ServerTimezone();
    return zone ? zone->FromUtcTicks(utcTicksOfMS(ms)) : MSTimeStamp2UTC(ms);
}

std::string TimeUtils::GetLocalTimeStr(std::string_view format, std::chrono::seconds s) {
    return timeText(TimeStamp2Local(secondsOrNow(s)), format);
}

std::string TimeUtils::GetLocalTimeStr(std::string_view format, std::chrono::milliseconds ms) {
    return GetLocalTimeStr(format, secondsOf(ms));
}

std::string TimeUtils::GetTimeStr(std::string_view format, std::chrono::seconds s) {
    return timeText(TimeStamp2UTC(secondsOrNow(s)), format);
}

std::string TimeUtils::GetTimeStr(std::string_view format, std::chrono::milliseconds ms) {
    return GetTimeStr(format, secondsOf(ms));
}

std::string TimeUtils::GetServerTimeStr(std::string_view format, std::chrono::seconds s) {
    return timeText(TimeStamp2Server(secondsOrNow(s)), format);
}

std::string TimeUtils::GetServerTimeStr(std::string_view format, std::chrono::milliseconds ms) {
    return GetServerTimeStr(format, secondsOf(ms));
}

std::int64_t TimeUtils::StartTicks() { return DateTime::Now().Ticks(); }

std::int64_t TimeUtils::EndTicks(std::int64_t startTime, std::string_view msg) {
    const std::int64_t now = StartTicks();
    // Dividing as doubles keeps the fraction: 15,000 ticks log as 1.5ms.
    const double elapsedMS = static_cast<double>(now - startTime) / static_cast<double>(DateTime::TicksPerMillisecond);
    Logger::Log::Debug(fmt::format("{} {}ms", msg, ToText(elapsedMS)));
    return now;
}

} // namespace Tech::Vesk::Utils
