#pragma once
// The process's local time zone, read through the C library so that the TZ
// setting is honoured (tzset is called on each lookup, so a changed TZ takes
// effect at once). Internal to the time utilities.

#include <cstdint>

namespace Tech::Vesk::Utils::detail {

/// Offset of the local zone from UTC, in 100-ns ticks, at the instant
/// `utcTicks` (ticks since 0001-01-01 UTC); 0 when the C library cannot tell.
std::int64_t LocalOffsetAtUtc(std::int64_t utcTicks);

/// The instant (UTC ticks) at which the local clock shows `localTicks`. A
/// reading shown twice resolves to the first pass; a reading skipped by a
/// forward jump is taken with the offset in force before the jump.
std::int64_t LocalToUtc(std::int64_t localTicks);

} // namespace Tech::Vesk::Utils::detail
