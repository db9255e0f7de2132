#include "client/core/GameTime.h"

#include <fmt/format.h>

#include "lite/core/Text.h"
#include "lite/core/TimeUtils.h"
#include "engine/Time.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Utils::TimeUtils;

std::int64_t GameTime::realtimeMS() {
    return static_cast<std::int64_t>(Engine::Time::realtimeSinceStartup() * 1000.0);
}

std::int64_t GameTime::BaseTime() {
    if (!baseTimeSet_) {
        baseTime_ = TimeUtils::GetMSTimeStamp() - realtimeMS();
        baseTimeSet_ = true;
    }
    return baseTime_;
}

std::int64_t GameTime::GetMSTimeStamp() { return BaseTime() + realtimeMS(); }

std::int64_t GameTime::GetUniqueMSTimeStamp() {
    std::int64_t t = GetMSTimeStamp();
    // Not just "equal to the last one": a third call in the same ms, or a
    // re-base backwards, must not hand out a stamp already used.
    if (t <= lastMSTimeStamp_) t = lastMSTimeStamp_ + 1;
    lastMSTimeStamp_ = t;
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
    if (triggerTime > 0) triggerTime = (TimeUtils::GetMSTimeStamp() - triggerTime) / 2;
    const std::int64_t newBase = time + triggerTime - realtimeMS();
    const std::int64_t oldBase = BaseTime();
    const std::int64_t change = newBase - oldBase;
    if (!force && (change < 5000 && change > -5000)) return;
    Logger::Log::Debug(fmt::format("Adjust localtime : {} -> {} ({}), Time : {}, TriggerTime : {}", oldBase, newBase,
                                   ToText(static_cast<float>(change) / 1000.0f), time, triggerTime));
    baseTime_ = newBase;
}

} // namespace Tech::Vesk::Client
