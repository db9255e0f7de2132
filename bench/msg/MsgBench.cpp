// A message send to 1, 10 and 100 listeners, beside its floor (a plain loop
// over a vector of the same delegates) and a peer (a Boost.Signals2 signal
// firing the same number of slots). Reports the cost per send and per
// listener, and the allocations per send: the name-only send must make none.
// A second thread runs before any case, as in a game, so that reference
// counts are atomic everywhere: a send that copied one per listener would
// pay an atomic increment and decrement each, and fall far behind the floor,
// which copies none. Compare (send - send to 0 listeners) with the floor.
//
// Below them, registration churn: N listeners added under one name and
// removed again, at N = 100 to 100,000.

#include <benchmark/benchmark.h>

#include <boost/signals2.hpp>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "common/AllocationCounter.h"
#include "common/Churn.h"
#include "lite/msg/MsgDispatcher.h"

namespace {

using namespace Tech::Vesk;
using namespace Tech::Vesk::Msg;

struct Sink : std::enable_shared_from_this<Sink> {
    void On(MsgData* msg) { calls += msg ? 2 : 1; }
    std::int64_t calls = 0;
};

std::vector<std::shared_ptr<Sink>> makeSinks(std::int64_t count) {
    std::vector<std::shared_ptr<Sink>> sinks;
    for (std::int64_t i = 0; i < count; ++i) sinks.push_back(std::make_shared<Sink>());
    return sinks;
}

void report(benchmark::State& state, std::uint64_t allocsBefore) {
    const auto sends = static_cast<double>(state.iterations());
    state.counters["allocs_per_send"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - allocsBefore) / sends);
    if (state.range(0) == 0) return;
    state.counters["ns_per_listener"] = benchmark::Counter(sends * static_cast<double>(state.range(0)),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Name-only send: a null message, no allocation. With 0 listeners the name is
// known but empty: what a send costs before its first listener, the name
// lookup above all, to subtract when comparing with the floor.
void BM_MsgDispatcherSendName(benchmark::State& state) {
    auto sinks = makeSinks(state.range(0));
    MsgDispatcher dispatcher;
    const bool weak = state.range(1) != 0;
    for (auto& sink : sinks) dispatcher.AddListener("Tick", MsgListener::Bind<&Sink::On>(sink.get()), weak);
    if (sinks.empty()) {
        dispatcher.AddListener("Tick", MsgListener([](MsgData*) {}));
        dispatcher.RemoveListener("Tick");
    }
    dispatcher.SendMsg("Tick");
    const std::uint64_t before = Bench::AllocationCount();
    for (auto _ : state) dispatcher.SendMsg("Tick");
    report(state, before);
    if (!sinks.empty()) benchmark::DoNotOptimize(sinks.front()->calls);
}
BENCHMARK(BM_MsgDispatcherSendName)->Args({0, 0})->ArgsProduct({{1, 10, 100}, {0, 1}})->ArgNames({"listeners", "weak"});

// The floor: the same listeners as delegates in a vector, called in a plain
// loop (weak ones through their weak form, which tests its target first).
void BM_DelegateVectorFloor(benchmark::State& state) {
    auto sinks = makeSinks(state.range(0));
    const bool weak = state.range(1) != 0;
    std::vector<MsgListener> listeners;
    for (auto& sink : sinks) {
        listeners.push_back(weak ? MsgListener::BindWeak<&Sink::On>(sink) : MsgListener::Bind<&Sink::On>(sink.get()));
    }
    const std::uint64_t before = Bench::AllocationCount();
    for (auto _ : state)
        for (const MsgListener& listener : listeners) listener(nullptr);
    report(state, before);
    benchmark::DoNotOptimize(sinks.front()->calls);
}
BENCHMARK(BM_DelegateVectorFloor)->ArgsProduct({{1, 10, 100}, {0, 1}})->ArgNames({"listeners", "weak"});

// A send with one payload pair: builds a message each time, as callers do.
void BM_MsgDispatcherSendPayload(benchmark::State& state) {
    auto sinks = makeSinks(state.range(0));
    MsgDispatcher dispatcher;
    for (auto& sink : sinks) dispatcher.AddListener("Hit", MsgListener::Bind<&Sink::On>(sink.get()));
    const std::uint64_t before = Bench::AllocationCount();
    for (auto _ : state) dispatcher.SendMsg("Hit", "n", 1);
    report(state, before);
    benchmark::DoNotOptimize(sinks.front()->calls);
}
BENCHMARK(BM_MsgDispatcherSendPayload)->Arg(1)->Arg(10)->Arg(100)->ArgName("listeners");

// The peer: one signal with the same number of connected member slots.
void BM_Signals2Send(benchmark::State& state) {
    auto sinks = makeSinks(state.range(0));
    boost::signals2::signal<void(MsgData*)> signal;
    for (auto& sink : sinks) signal.connect([s = sink.get()](MsgData* msg) { s->On(msg); });
    signal(nullptr);
    const std::uint64_t before = Bench::AllocationCount();
    for (auto _ : state) signal(nullptr);
    report(state, before);
    benchmark::DoNotOptimize(sinks.front()->calls);
}
BENCHMARK(BM_Signals2Send)->Arg(1)->Arg(10)->Arg(100)->ArgName("listeners");

// The peer with weakly tracked slots, beside the weak registrations above.
void BM_Signals2SendTracked(benchmark::State& state) {
    auto sinks = makeSinks(state.range(0));
    boost::signals2::signal<void(MsgData*)> signal;
    using Slot = boost::signals2::signal<void(MsgData*)>::slot_type;
    for (auto& sink : sinks) signal.connect(Slot(&Sink::On, sink.get(), boost::placeholders::_1).track_foreign(sink));
    signal(nullptr);
    const std::uint64_t before = Bench::AllocationCount();
    for (auto _ : state) signal(nullptr);
    report(state, before);
    benchmark::DoNotOptimize(sinks.front()->calls);
}
BENCHMARK(BM_Signals2SendTracked)->Arg(1)->Arg(10)->Arg(100)->ArgName("listeners");

void BM_MsgDispatcherChurn(benchmark::State& state) {
    auto sinks = makeSinks(state.range(0));
    std::vector<MsgListener> listeners;
    for (auto& sink : sinks) listeners.push_back(MsgListener::Bind<&Sink::On>(sink.get()));
    Bench::Churn<MsgDispatcher>(
        state, [&](MsgDispatcher& d, std::size_t i) { d.AddListener("Tick", listeners[i]); },
        [&](MsgDispatcher& d, std::size_t i) { d.RemoveListener("Tick", listeners[i]); });
}
BENCHMARK(BM_MsgDispatcherChurn)->Apply(Bench::ChurnArgs);

} // namespace

int main(int argc, char** argv) {
    // Once a second thread has run, the standard library counts references
    // with atomic operations; a game always has one (the save worker).
    std::thread([] {}).join();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
