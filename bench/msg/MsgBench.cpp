// A message send to 1, 10 and 100 listeners, beside a peer: a Boost.Signals2
// signal firing the same number of slots. Reports the cost per send and per
// listener, and the allocations per send: the name-only send must make none.

#include <benchmark/benchmark.h>

#include <boost/signals2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/AllocationCounter.h"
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
    state.counters["ns_per_listener"] = benchmark::Counter(sends * static_cast<double>(state.range(0)),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Name-only send: a null message, no allocation.
void BM_MsgDispatcherSendName(benchmark::State& state) {
    auto sinks = makeSinks(state.range(0));
    MsgDispatcher dispatcher;
    const bool weak = state.range(1) != 0;
    for (auto& sink : sinks) dispatcher.AddListener("Tick", MsgListener::Bind<&Sink::On>(sink.get()), weak);
    dispatcher.SendMsg("Tick");
    const std::uint64_t before = Bench::AllocationCount();
    for (auto _ : state) dispatcher.SendMsg("Tick");
    report(state, before);
    benchmark::DoNotOptimize(sinks.front()->calls);
}
BENCHMARK(BM_MsgDispatcherSendName)->ArgsProduct({{1, 10, 100}, {0, 1}})->ArgNames({"listeners", "weak"});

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

} // namespace

BENCHMARK_MAIN();
