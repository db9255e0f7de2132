#pragma once
// GameTime: a steadily advancing game clock in Unix ms. It is a base instant
// plus the engine's unscaled real time since start-up, so it never jumps when
// the user changes the device clock; Adjust re-bases it on server time, with
// a latency estimate, only once it has drifted by 5 seconds or more.
//
// Main thread only (checked in debug builds and in develop mode).

#include <cstdint>

namespace Tech::Vesk::Client {

/// Static facade over the game clock.
class GameTime {
public:
    /// Unix ms at which the engine's real time was zero: fixed at first use
    /// from TimeUtils::GetMSTimeStamp() (so any TIME_MS_OFFSET already set
    /// counts); changed only by Adjust.
    static std::int64_t BaseTime();
    /// The last value GetUniqueMSTimeStamp returned, ms (0 before the first).
    static std::int64_t LastMSTimeStamp();

    /// BaseTime() + the engine's real time since start-up in whole ms.
    static std::int64_t GetMSTimeStamp();
    /// GetMSTimeStamp(), raised when needed so that each result is greater
    /// than the one before (two calls within one ms give t and t + 1).
    static std::int64_t GetUniqueMSTimeStamp();
    /// GetMSTimeStamp() / 1000.
    static std::int64_t GetTimeStamp();
    /// Unix ms of the start of today in the local zone, on this clock.
    static std::int64_t GetTodayZeroMSTimeStamp();
    /// Unix ms of the start of tomorrow in the local zone.
    static std::int64_t GetTomorrowZeroMSTimeStamp();
    /// Unix ms of the first local hour:minute:second strictly after now
    /// (see TimeUtils::GetNextMSTimeStamp).
    static std::int64_t GetNextMSTimeStamp(int hour, int minute, int second);

    /// Re-bases the clock on `time`, the server's Unix ms carried by a
    /// response. `triggerTime` is TimeUtils::GetMSTimeStamp() taken when the
    /// request was sent (0 or less when not known); half the round trip is
    /// added as the latency estimate. A drift below 5000 ms is ignored
    /// unless `force` is set.
    static void Adjust(std::int64_t time, std::int64_t triggerTime, bool force = false);

private:
    static std::int64_t realtimeMS();

    // The base time and the last unique stamp live in the facade's context.
};

} // namespace Tech::Vesk::Client
