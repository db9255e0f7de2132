#pragma once
// Add/remove benchmarks: N entries go into a fresh list and come out again,
// in a fixed shuffled order or in the order they were added. One run times
// the additions, the others the removals; "per_op" is the cost of one
// addition or removal, which must stay flat as N grows. (At 100,000 the
// shuffled removals pay cache misses over several megabytes of entries and
// index: compare them with the removals in order.)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace Tech::Vesk::Bench {

/// The sizes every add/remove benchmark runs at.
inline constexpr std::int64_t kChurnSizes[] = {100, 1'000, 10'000, 100'000};

/// 0 .. n-1 in a shuffled order that is the same in every run.
inline std::vector<std::size_t> ShuffledOrder(std::size_t n) {
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::mt19937_64 random(20240611);
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

/// Runs the churn for `List` with `add(list, i)` and `remove(list, i)`;
/// state.range(0) is N, state.range(1) is 1 to time the removals, and
/// state.range(2) is 1 to remove in a shuffled order.
template <class List, class Add, class Remove>
void Churn(benchmark::State& state, Add add, Remove remove) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const bool timeRemovals = state.range(1) != 0;
    std::vector<std::size_t> order = ShuffledOrder(n);
    if (state.range(2) == 0) std::sort(order.begin(), order.end());
    for (auto _ : state) {
        if (timeRemovals) state.PauseTiming();
        auto list = std::make_unique<List>();
        for (std::size_t i = 0; i < n; ++i) add(*list, i);
        if (timeRemovals) state.ResumeTiming();
        else state.PauseTiming();
        for (std::size_t i : order) remove(*list, i);
        benchmark::DoNotOptimize(list.get());
        list.reset();
        if (!timeRemovals) state.ResumeTiming();
    }
    state.counters["per_op"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// N in kChurnSizes: additions, then removals shuffled and in order.
inline void ChurnArgs(benchmark::internal::Benchmark* b) {
    for (std::int64_t n : kChurnSizes) b->Args({n, 0, 1})->Args({n, 1, 1})->Args({n, 1, 0});
    b->ArgNames({"n", "remove", "shuffled"})->Unit(benchmark::kMillisecond);
}

} // namespace Tech::Vesk::Bench
