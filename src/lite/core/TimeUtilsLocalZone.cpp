#include "lite/core/TimeUtilsLocalZone.h"

#include <ctime>

#include "lite/core/TimeUtilsDateTime.h"

namespace Tech::Vesk::Utils::detail {
namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

std::int64_t LocalOffsetAtUtc(std::int64_t utcTicks) {
    const std::time_t seconds =
        static_cast<std::time_t>(floorDiv(utcTicks - DateTime::UnixEpochTicks, DateTime::TicksPerSecond));
    // localtime_r need not re-read TZ by itself.
    tzset();
    std::tm parts{};
    if (localtime_r(&seconds, &parts) == nullptr) return 0;
    return static_cast<std::int64_t>(parts.tm_gmtoff) * DateTime::TicksPerSecond;
}

std::int64_t LocalToUtc(std::int64_t localTicks) {
    // Zones change their offset at most once within a day on either side, so
    // the offsets a day before and a day after are the only candidates.
    const std::int64_t before = LocalOffsetAtUtc(localTicks - DateTime::TicksPerDay);
    const std::int64_t after = LocalOffsetAtUtc(localTicks + DateTime::TicksPerDay);
    const std::int64_t withBefore = localTicks - before;
    if (before == after) return withBefore;
    const std::int64_t withAfter = localTicks - after;
    const bool beforeFits = LocalOffsetAtUtc(withBefore) == before;
    const bool afterFits = LocalOffsetAtUtc(withAfter) == after;
    if (beforeFits && afterFits) return withBefore < withAfter ? withBefore : withAfter;
    if (afterFits) return withAfter;
    return withBefore;
}

} // namespace Tech::Vesk::Utils::detail
