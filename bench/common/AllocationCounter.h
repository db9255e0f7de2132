#pragma once
// Counts heap allocations made through operator new in this program, so a
// benchmark can report how many a pass makes.

#include <atomic>
#include <cstdint>

namespace Tech::Vesk::Bench {

/// Allocations made so far by this program.
uint64_t AllocationCount();

} // namespace Tech::Vesk::Bench
