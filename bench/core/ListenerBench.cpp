// The listener lists under churn: N distinct listeners added to one list and
// removed again in a shuffled order, for the callback list, the event source
// and the scalable list, at N = 100 to 100,000. The cost per operation must
// not grow with N. Beside them, a firing of the callback list next to its
// floor, a plain loop over a vector of the same delegates.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/Churn.h"
#include "lite/core/CallbackList.h"
#include "lite/core/Delegate.h"
#include "lite/core/EventSource.h"
#include "lite/core/ScalableList.h"

namespace {

using namespace Tech::Vesk;

struct Sink {
    void On(int v) { calls += v; }
    std::int64_t calls = 0;
};

using Callback = Delegate<void(int)>;

// N listeners with distinct identities (one target each).
struct Listeners {
    explicit Listeners(std::size_t n) : sinks(n) {
        for (Sink& sink : sinks) delegates.push_back(Callback::Bind<&Sink::On>(&sink));
    }
    std::vector<Sink> sinks;
    std::vector<Callback> delegates;
};

void BM_CallbackListChurn(benchmark::State& state) {
    Listeners listeners(static_cast<std::size_t>(state.range(0)));
    Bench::Churn<CallbackList<void(int)>>(
        state, [&](auto& list, std::size_t i) { list.Add(listeners.delegates[i]); },
        [&](auto& list, std::size_t i) { list.Remove(listeners.delegates[i]); });
}
BENCHMARK(BM_CallbackListChurn)->Apply(Bench::ChurnArgs);

void BM_EventSourceChurn(benchmark::State& state) {
    Listeners listeners(static_cast<std::size_t>(state.range(0)));
    Bench::Churn<EventSource<int>>(
        state, [&](auto& source, std::size_t i) { source.AddListener(listeners.delegates[i]); },
        [&](auto& source, std::size_t i) { source.RemoveListener(listeners.delegates[i]); });
}
BENCHMARK(BM_EventSourceChurn)->Apply(Bench::ChurnArgs);

void BM_ScalableListChurn(benchmark::State& state) {
    std::vector<std::shared_ptr<Sink>> items;
    for (std::int64_t i = 0; i < state.range(0); ++i) items.push_back(std::make_shared<Sink>());
    Bench::Churn<Sys::ScalableList<std::shared_ptr<Sink>>>(
        state, [&](auto& list, std::size_t i) { list.Add(items[i]); },
        [&](auto& list, std::size_t i) { list.Remove(items[i]); });
}
BENCHMARK(BM_ScalableListChurn)->Apply(Bench::ChurnArgs);

void reportPerListener(benchmark::State& state) {
    state.counters["per_listener"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CallbackListFire(benchmark::State& state) {
    Listeners listeners(static_cast<std::size_t>(state.range(0)));
    CallbackList<void(int)> list;
    for (const Callback& d : listeners.delegates) list.Add(d);
    for (auto _ : state) list.Fire(1);
    reportPerListener(state);
    benchmark::DoNotOptimize(listeners.sinks.front().calls);
}
BENCHMARK(BM_CallbackListFire)->Arg(10)->Arg(100)->Arg(1000)->ArgName("listeners");

// The floor: the same delegates in a vector, called in a plain loop.
void BM_DelegateVectorFloor(benchmark::State& state) {
    Listeners listeners(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        for (const Callback& d : listeners.delegates) d(1);
    reportPerListener(state);
    benchmark::DoNotOptimize(listeners.sinks.front().calls);
}
BENCHMARK(BM_DelegateVectorFloor)->Arg(10)->Arg(100)->Arg(1000)->ArgName("listeners");

} // namespace
