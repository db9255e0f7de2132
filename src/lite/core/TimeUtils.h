#pragma once
// TimeUtils: the device's UTC clock, optionally shifted to server time, and
// conversions between Unix timestamps and calendar readings in UTC, the
// local zone (the process's TZ) and the server's fixed-offset zone.
//
// Timestamps are Unix times since 1970-01-01 00:00:00 UTC, in milliseconds
// ("MS" in names) or seconds, both 64-bit so that times after January 2038
// stay right. Where one name takes either (the time texts), the unit is a
// std::chrono duration written at the call site:
//   TimeUtils::GetTimeStr(TimeUtils::FMT_DATE, std::chrono::seconds{s});
//   TimeUtils::GetTimeStr(TimeUtils::FMT_DATE, std::chrono::milliseconds{ms});
// Readings outside the calendar (years 1..9999) are clamped to its ends.
//
// Time patterns know six fields: yyyy (year, four digits), MM (month), dd
// (day), HH (hour 00-23), mm (minute) and ss (second), each two digits;
// every other character is copied as it stands.
//
// Reads take no lock and may be called from any thread; the setters
// (AdjustMSTime, TIME_MS_OFFSET, ServerTimezoneOffset) belong to the main
// thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lite/core/TimeUtilsDateTime.h"

namespace Tech::Vesk::Utils {

/// A time zone that keeps one offset from UTC all year.
class FixedTimeZone {
public:
    FixedTimeZone(std::string name, std::int64_t utcOffsetTicks)
        : name_(std::move(name)), utcOffsetTicks_(utcOffsetTicks) {}

    const std::string& Name() const noexcept { return name_; }
    /// Offset ahead of UTC in 100-ns ticks.
    std::int64_t UtcOffsetTicks() const noexcept { return utcOffsetTicks_; }
    /// The zone's reading of the UTC instant `utcTicks` (clamped to the calendar).
    DateTime FromUtcTicks(std::int64_t utcTicks) const;

private:
    std::string name_;
    std::int64_t utcOffsetTicks_ = 0;
};

/// Static facade over the device clock, the server offset and the server zone.
class TimeUtils {
public:
    /// The Unix epoch in 100-ns ticks since 0001-01-01 00:00:00.
    static constexpr std::int64_t ORIGIN_TIME = DateTime::UnixEpochTicks;
    /// Server time minus device UTC time, ms (default 0); set by AdjustMSTime.
    static std::int64_t TIME_MS_OFFSET();
    static void TIME_MS_OFFSET(std::int64_t ms);
    /// Name of the server zone.
    static constexpr std::string_view ServerTimezoneName = "ServerTimezone";

    static constexpr std::int64_t OneHourMS = 3'600'000;
    static constexpr std::int64_t OneDayMS = 86'400'000;
    static constexpr std::int64_t OneWeekMS = 604'800'000;

    static constexpr std::string_view FMT_YMD = "yyyyMMdd";
    static constexpr std::string_view FMT_HMS = "HHmmss";
    static constexpr std::string_view FMT_YMD_HMS = "yyyyMMdd_HHmmss";
    static constexpr std::string_view FMT_DATE = "yyyy/MM/dd";
    static constexpr std::string_view FMT_TIME = "HH:mm:ss";
    static constexpr std::string_view FMT_DATE_TIME = "yyyy/MM/dd HH:mm:ss";

    /// Device UTC now as Unix ms, plus TIME_MS_OFFSET.
    static std::int64_t GetMSTimeStamp();
    /// `time` as Unix ms (a reading not marked UTC is taken in its own zone,
    /// local for Local and Unspecified), plus TIME_MS_OFFSET.
    static std::int64_t GetMSTimeStamp(const DateTime& time);
    /// GetMSTimeStamp() / 1000, seconds.
    static std::int64_t GetTimeStamp();
    /// GetMSTimeStamp(time) / 1000, seconds.
    static std::int64_t GetTimeStamp(const DateTime& time);

    /// Shifts the clock so that GetMSTimeStamp() now returns `unixTimeStamp`
    /// (server time, Unix ms).
    static void AdjustMSTime(std::int64_t unixTimeStamp);

    /// Offset of the server zone from UTC in seconds (0 until set).
    static std::int32_t ServerTimezoneOffset();
    /// Sets the server zone's offset (seconds ahead of UTC) and creates the
    /// fixed-offset zone ServerTimezoneName with it.
    static void ServerTimezoneOffset(std::int32_t seconds);
    /// The server zone, or none until ServerTimezoneOffset has been set.
    static std::optional<FixedTimeZone> ServerTimezone();

    /// Unix ms of the start of today in the local zone, today being the
    /// local day of GetMSTimeStamp() (server-adjusted when an offset is set).
    static std::int64_t GetTodayZeroMSTimeStamp();
    /// GetTodayZeroMSTimeStamp() / 1000.
    static std::int64_t GetTodayZeroTimeStamp();
    /// Unix ms (no offset added) of the start of `date`'s calendar day in
    /// `date`'s own zone.
    static std::int64_t GetDayZeroMSTimeStamp(const DateTime& date);
    /// GetDayZeroMSTimeStamp(date) / 1000.
    static std::int64_t GetDayZeroTimeStamp(const DateTime& date);
    /// Unix ms (no offset added) of the first time strictly after `date` at
    /// which `date`'s zone shows hour:minute:second: that time on `date`'s
    /// day, else on the next calendar day. Parts out of range (hour 0..23,
    /// minute and second 0..59) throw std::out_of_range.
    static std::int64_t GetNextMSTimeStamp(const DateTime& date, int hour, int minute, int second);

    /// The UTC reading of a Unix timestamp (seconds / ms).
    static DateTime TimeStamp2UTC(std::int64_t s);
    static DateTime MSTimeStamp2UTC(std::int64_t ms);
    /// The local reading of a Unix timestamp (seconds / ms).
    static DateTime TimeStamp2Local(std::int64_t s);
    static DateTime MSTimeStamp2Local(std::int64_t ms);
    /// The server zone's reading of a Unix timestamp (seconds / ms); the UTC
    /// reading while no server zone exists.
    static DateTime TimeStamp2Server(std::int64_t s);
    static DateTime MSTimeStamp2Server(std::int64_t ms);

    /// Formats TimeStamp2Local(s) with the time pattern `format`; s <= 0
    /// means now (GetTimeStamp()).
    static std::string GetLocalTimeStr(std::string_view format, std::chrono::seconds s = {});
    /// The same for a timestamp in ms (divided by 1000 first, so below one
    /// second means now).
    static std::string GetLocalTimeStr(std::string_view format, std::chrono::milliseconds ms);
    /// Formats TimeStamp2UTC(s) with `format`; s <= 0 means now.
    static std::string GetTimeStr(std::string_view format, std::chrono::seconds s = {});
    static std::string GetTimeStr(std::string_view format, std::chrono::milliseconds ms);
    /// Formats TimeStamp2Server(s) with `format`; s <= 0 means now.
    static std::string GetServerTimeStr(std::string_view format, std::chrono::seconds s = {});
    static std::string GetServerTimeStr(std::string_view format, std::chrono::milliseconds ms);

    /// Device local now in 100-ns ticks, to be handed to EndTicks.
    static std::int64_t StartTicks();
    /// Logs (Debug) `msg` + " " + the milliseconds since `startTime` (with
    /// fraction) + "ms", and returns the current ticks so calls chain.
    static std::int64_t EndTicks(std::int64_t startTime, std::string_view msg);
};

} // namespace Tech::Vesk::Utils
