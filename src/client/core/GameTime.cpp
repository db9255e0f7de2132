/*
 * Computes game time as a base instant plus the engine's running time. The base comes from the
 * device clock at first use, stays in the facade's context and moves only through Adjust. The day
 * and hour queries turn the current reading into local time and leave the calendar work to
 * TimeUtils.
 */
#include "client/core/GameTime.h"

#include <fmt/format.h>

#include "lite/core/FacadeContext.h"
#include "lite/core/Text.h"
#include "lite/core/TimeUtils.h"
#include "engine/Time.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Utils::TimeUtils;

namespace {

struct GameTimeState {
    static constexpr FacadeInfo Facade{"GameTime", FacadeLayer::Client, FacadeThreads::Main};
    std::int64_t baseTime = 0;        // ms, valid once baseTimeSet
    bool baseTimeSet = false;
    std::int64_t lastMSTimeStamp = 0; // ms
};

GameTimeState& state() { return FacadeContext<GameTimeState>::Get(); }

} // namespace

std::int64_t GameTime::LastMSTimeStamp() { return state().lastMSTimeStamp; }

std::int64_t GameTime::realtimeMS() {
    return static_cast<std::int64_t>(Engine::Time::realtimeSinceStartup() * 1000.0);
}

std::int64_t GameTime::BaseTime() {
    GameTimeState& s = state();
    if (!s.baseTimeSet) {
        // Subtracting the running time gives the instant at which it was zero: a device clock of
        // 1,000,000 ms after 2,000 ms of running gives 998,000.
        s.baseTime = TimeUtils::GetMSTimeStamp() - realtimeMS();
        s.baseTimeSet = true;
    }
    return s.baseTime;
}

std::int64_t GameTime::GetMSTimeStamp() { return BaseTime() + realtimeMS(); }

std::int64_t GameTime::GetUniqueMSTimeStamp() {
    std::int64_t t = GetMSTimeStamp();
    GameTimeState& s = state();
    // Not just "equal to the last one": a third call in the same ms, or a
    // re-base backwards, must not hand out a stamp already used.
    if (t <= s.lastMSTimeStamp) t = s.lastMSTimeStamp + 1;
    s.lastMSTimeStamp = t;
    return t;
}

std::int64_t GameTime::GetTimeStamp() { return GetMSTimeStamp() / 1000; }

std::int64_t GameTime::GetTodayZeroMSTimeStamp() {
    return TimeUtils::GetDayZeroMSTimeStamp(TimeUtils::MSTimeStamp2Local(GetMSTimeStamp()));
}

std::int64_t GameTime::GetTomorrowZeroMSTimeStamp() {
    // Tomorrow's own midnight: on a daylight-saving change today is not 24 h long.
    return TimeUtils::GetDayZeroMSTimeStamp(TimeUtils::MSTimeStamp2Local(GetMSTimeStamp()).Date().AddDays(1));
}

std::int64_t GameTime::GetNextMSTimeStamp(int hour, int minute, int second) {
    return TimeUtils::GetNextMSTimeStamp(TimeUtils::MSTimeStamp2Local(GetMSTimeStamp()), hour, minute, second);
}

void GameTime::Adjust(std::int64_t time, std::int64_t triggerTime, bool force) {
    // The parameter changes meaning here, from sending instant to half the round trip: sent at
    // 10,000 and answered at 10,300 gives 150.
    if (triggerTime > 0) triggerTime = (TimeUtils::GetMSTimeStamp() - triggerTime) / 2;
    const std::int64_t newBase = time + triggerTime - realtimeMS();
    // Read through BaseTime(), not the field, so that the base counts as set; otherwise the first
    // later reading would overwrite the adjusted one.
    const std::int64_t oldBase = BaseTime();
    const std::int64_t change = newBase - oldBase;
    // A change of 4999 ms either way is ignored; exactly 5000 or -5000 is applied.
    if (!force && (change < 5000 && change > -5000)) return;
    Logger::Log::Debug(fmt::format("Adjust localtime : {} -> {} ({}), Time : {}, TriggerTime : {}", oldBase, newBase,
                                   ToText(static_cast<float>(change) / 1000.0f), time, triggerTime));
    state().baseTime = newBase;
}

} // namespace Tech::Vesk::Client
