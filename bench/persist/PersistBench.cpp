// The save queue seen from the main thread, each case beside its floor:
// - BM_SetIntFloor: the same text formatting and map store without a queue;
// - BM_SetIntWhileWorkerWrites: one SetInt while the worker writes files;
// - BM_SetIntAfterIdle: the first SetInt of a burst, once the worker has
//   drained everything before it, right after and 1.5 s later (the goal: at
//   most 1 us, like the rest); BM_SetIntPausedAfterSleep: the same SetInt
//   without handing work over, what the main thread does itself;
// - BM_FileWritesOf10000Changes: the file writes ("file_writes") and
//   directory flushes ("dir_flushes") that 10,000 changes of 100 names cause,
//   changed in turn (/0, no two neighbours share a name; the floor is 100,
//   one write per name) and in runs of 100 per name (/1).
// The timed SetInt cases count the heap allocations made in the timed span
// ("allocs", per SetInt; the worker is idle or held back meanwhile).

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/AllocationCounter.h"
#include "lite/data/utils/FileOps.h"
#include "lite/log/ILogAppender.h"
#include "lite/log/Log.h"
#include "lite/persist/DataPersistManager.h"
#include "lite/persist/PropsSaveData.h"
#include "lite/persist/source/TextFilesSource.h"

namespace {

using namespace Tech::Vesk;
using Logger::Log;
using Logger::VeskLogType;
using Persist::DataPersistManager;
using Persist::PropsSaveData;

constexpr int kNames = 100;
constexpr int kChanges = 10'000;
const Utils::DataKey kKey = std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::vector<std::string> names() {
    std::vector<std::string> list;
    for (int i = 0; i < kNames; ++i) list.push_back("prop_" + std::to_string(i));
    return list;
}

// A fresh save directory, removed with everything in it.
class BenchDir {
public:
    BenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-bench-persist-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
        path_ = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void waitForSaves() {
    while (!DataPersistManager::IsCompleted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Counts the worker's "(<n> bytes) -> <file>" lines, one per file written.
class WriteCounter : public Logger::ILogAppender {
public:
    void Record(VeskLogType type, std::string_view msg, const std::exception_ptr&) override {
        if (type == VeskLogType::Debug && msg.find(" bytes) -> ") != std::string_view::npos) ++writes;
    }
    std::atomic<long> writes{0};
};

// Times one call and counts the allocations made during it.
class TimedSpan {
public:
    template <class F>
    void Run(benchmark::State& state, F&& f) {
        const std::uint64_t before = Bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        f();
        const auto end = std::chrono::steady_clock::now();
        allocations_ += Bench::AllocationCount() - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    void Report(benchmark::State& state) const {
        state.counters["allocs"] = static_cast<double>(allocations_) / static_cast<double>(state.iterations());
    }

private:
    std::uint64_t allocations_ = 0;
};

void quietLog() {
    Log::SetLogMask(VeskLogType::Error);
    Log::SetDebugEnabled(false);
}

void BM_SetIntFloor(benchmark::State& state) {
    const std::vector<std::string> list = names();
    std::map<std::string, std::string, std::less<>> map;
    int n = 0;
    for (auto _ : state) {
        map.insert_or_assign(list[n % kNames], fmt::format("{}", n));
        ++n;
    }
    benchmark::DoNotOptimize(map);
}
BENCHMARK(BM_SetIntFloor)->Iterations(100'000);

// Every change queues a write; the worker drains the queue meanwhile. A
// fixed iteration count bounds the backlog the main thread builds up.
void BM_SetIntWhileWorkerWrites(benchmark::State& state) {
    quietLog();
    BenchDir dir;
    const std::vector<std::string> list = names();
    PropsSaveData props(std::make_shared<Persist::Source::TextFilesSource>(dir.Path(), kKey));
    int n = 0;
    for (auto _ : state) {
        props.SetInt(list[n % kNames], n);
        ++n;
    }
    waitForSaves(); // after the timed loop
}
BENCHMARK(BM_SetIntWhileWorkerWrites)->Iterations(100'000);

// The floor of the case below: its store, after a sleep as long as the
// worker's idle time there (1 ms, and 1.5 s), which leaves the caches of the
// main thread as cold as a game's frame gap does.
void BM_SetIntFloorAfterIdle(benchmark::State& state) {
    std::map<std::string, std::string, std::less<>> map;
    TimedSpan span;
    int n = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        span.Run(state, [&] { map.insert_or_assign("level", fmt::format("{}", ++n)); });
    }
    span.Report(state);
    benchmark::DoNotOptimize(map);
}
BENCHMARK(BM_SetIntFloorAfterIdle)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetIntFloorAfterIdle)->Arg(1500)->Iterations(8)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Only the SetInt is timed: between two, the worker writes the value and
// goes idle, as it does between the bursts of a game's saves, and then stays
// idle for range(0) ms more: /0 right after, /1500 after longer than the
// worker's parked time, when its thread has ended and a new one starts.
void BM_SetIntAfterIdle(benchmark::State& state) {
    quietLog();
    BenchDir dir;
    PropsSaveData props(std::make_shared<Persist::Source::TextFilesSource>(dir.Path(), kKey));
    TimedSpan span;
    int n = 0;
    for (auto _ : state) {
        waitForSaves();
        if (state.range(0) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        span.Run(state, [&] { props.SetInt("level", ++n); });
    }
    span.Report(state);
    waitForSaves();
}
BENCHMARK(BM_SetIntAfterIdle)->Arg(0)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetIntAfterIdle)->Arg(1500)->Iterations(8)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The SetInt above without the hand-over: a pause holds the worker back, so
// only the main thread's own work is timed, after the same 1 ms sleep.
void BM_SetIntPausedAfterSleep(benchmark::State& state) {
    quietLog();
    BenchDir dir;
    PropsSaveData props(std::make_shared<Persist::Source::TextFilesSource>(dir.Path(), kKey));
    DataPersistManager::Pause(1'000'000);
    TimedSpan span;
    int n = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        span.Run(state, [&] { props.SetInt("level", ++n); });
    }
    span.Report(state);
    DataPersistManager::Restart();
    waitForSaves();
}
BENCHMARK(BM_SetIntPausedAfterSleep)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

std::atomic<long> directoryFlushes{0};
int countedFlush(int fd) {
    ++directoryFlushes;
    return ::fsync(fd);
}

void BM_FileWritesOf10000Changes(benchmark::State& state) {
    auto counter = std::make_shared<WriteCounter>();
    Log::SetAppender(counter);
    Log::SetLogMask(VeskLogType::Debug | VeskLogType::Error);
    Log::SetDebugEnabled(true);
    const auto oldFlush = Utils::detail::SetDirectoryFlush(&countedFlush);
    const std::vector<std::string> list = names();
    long writes = 0;
    long flushes = 0;
    for (auto _ : state) {
        BenchDir dir;
        counter->writes = 0;
        directoryFlushes = 0;
        PropsSaveData props(std::make_shared<Persist::Source::TextFilesSource>(dir.Path(), kKey));
        const bool runs = state.range(0) != 0;
        for (int n = 0; n < kChanges; ++n) props.SetInt(list[runs ? n / (kChanges / kNames) : n % kNames], n);
        waitForSaves();
        writes += counter->writes;
        flushes += directoryFlushes;
    }
    Utils::detail::SetDirectoryFlush(oldFlush);
    const auto perRun = [&](long total) {
        return static_cast<double>(total) / static_cast<double>(state.iterations());
    };
    state.counters["file_writes"] = perRun(writes);
    state.counters["dir_flushes"] = perRun(flushes);
    state.counters["changes"] = kChanges;
}
BENCHMARK(BM_FileWritesOf10000Changes)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
