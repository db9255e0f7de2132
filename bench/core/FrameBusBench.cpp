// The scheduler pass over 10,000 items, beside its floor: a plain loop of
// virtual calls over a vector, whose items come from another translation unit
// so that each call is a real virtual call. Reports the cost per item and the
// allocations per pass (which must be zero).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "common/AllocationCounter.h"
#include "core/VirtualCallFloor.h"
#include "client/core/FrameBus.h"
#include "client/core/IOnFrame.h"
#include "engine/Debug.h"
#include "engine/Player.h"

namespace {

using namespace Tech::Vesk;
using namespace Tech::Vesk::Client;

constexpr int kItems = 10'000;

class Tick final : public IOnFrame {
public:
    float OnFrame() override {
        ++calls;
        return 0.0f;
    }
    int calls = 0;
};

void BM_FrameBusPass(benchmark::State& state) {
    Engine::Debug::setConsoleEcho(false);
    Engine::Player::Start({});
    Engine::Player::current()->Step(1.0f / 60.0f);
    // The objects are made first, as the floor's are, so both walks meet the
    // same layout of objects; the scheduler's own records come after them.
    std::vector<std::shared_ptr<Tick>> items;
    for (int i = 0; i < kItems; ++i) items.push_back(std::make_shared<Tick>());
    for (const auto& item : items) FrameBus::Add(item, state.range(0) != 0);
    FrameBus::OnFrame();  // applies the registrations
    uint64_t before = Bench::AllocationCount();
    for (auto _ : state) FrameBus::OnFrame();
    state.counters["allocs_per_pass"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) / state.iterations());
    state.counters["ns_per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * kItems,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kItems);
    for (auto& item : items) FrameBus::Remove(item);
    FrameBus::OnFrame();
    Engine::Player::Shutdown();
}
BENCHMARK(BM_FrameBusPass)->Arg(0)->Arg(1)->ArgName("weak");

void BM_VirtualCallFloor(benchmark::State& state) {
    std::vector<std::shared_ptr<Bench::FloorItem>> items = Bench::MakeFloorItems(kItems);
    // Each result is kept, as the pass keeps each interval, without chaining
    // the calls through one sum.
    for (auto _ : state)
        for (auto& item : items) benchmark::DoNotOptimize(item->OnFrame());
    state.counters["ns_per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * kItems,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_VirtualCallFloor);

} // namespace

BENCHMARK_MAIN();
