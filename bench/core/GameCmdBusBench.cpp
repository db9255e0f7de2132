// The command bus's targets under churn: N targets each get a lasting command
// (a channel each), then all commands end and one frame pass drops the N idle
// channels. The cost per target of either step must not grow with N.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "client/core/GameCmd.h"
#include "client/core/GameCmdBus.h"
#include "common/Churn.h"

namespace {

using namespace Tech::Vesk;
using namespace Tech::Vesk::Client;

void BM_GameCmdBusTargets(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const bool timeDrop = state.range(1) != 0;
    std::vector<std::shared_ptr<int>> targets;
    for (std::size_t i = 0; i < n; ++i) targets.push_back(std::make_shared<int>(0));
    bool ended = false;
    std::vector<std::shared_ptr<IGameCmd>> cmds;
    for (auto _ : state) {
        state.PauseTiming();
        ended = false;
        cmds.clear();
        for (const auto& target : targets)
            cmds.push_back(std::make_shared<GameCmdProxy>(target, Delegate<void()>(),
                                                          Delegate<bool()>([&ended] { return ended; })));
        if (!timeDrop) state.ResumeTiming();
        for (const auto& cmd : cmds) GameCmdBus::Execute(cmd);
        if (!timeDrop) state.PauseTiming();
        ended = true;
        if (timeDrop) state.ResumeTiming();
        GameCmdBus::OnFrame();  // every command ends, every channel is dropped
        if (!timeDrop) state.ResumeTiming();
    }
    if (GameCmdBus::CmdCount(targets.front()) != 0) state.SkipWithError("channels were not dropped");
    state.counters["per_target"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameCmdBusTargets)->Apply([](benchmark::internal::Benchmark* b) {
    for (std::int64_t n : Bench::kChurnSizes) b->Args({n, 0})->Args({n, 1});
    b->ArgNames({"n", "drop"})->Unit(benchmark::kMillisecond);
});

} // namespace
