// Cutting game data packets off a receive buffer: 10,000 packets back to
// back (the argument is the payload size in bytes) are written into a
// ByteBuffer and drained with GameDataPacket::From(buffer, true), beside
// the floor: one plain copy of the same bytes. Items are packets.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "lite/data/ByteBuffer.h"
#include "lite/data/GameDataPacket.h"

namespace {

using Tech::Vesk::Data::ByteBuffer;
using Tech::Vesk::Net::GameDataPacket;

constexpr int kPackets = 10'000;

std::vector<std::uint8_t> stream(std::size_t payload) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < kPackets; ++i) {
        const GameDataPacket packet(i, 1'700'000'000'000 + i, i % 100, 0, std::vector<std::uint8_t>(payload, 0x5A));
        const auto one = packet.ToBytes();
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

void CutPackets(benchmark::State& state) {
    const auto bytes = stream(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ByteBuffer buffer(bytes);
        int cut = 0;
        while (auto packet = GameDataPacket::From(buffer, true)) {
            benchmark::DoNotOptimize(packet->Code);
            ++cut;
        }
        if (cut != kPackets) state.SkipWithError("lost packets");
    }
    state.SetItemsProcessed(state.iterations() * kPackets);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void CopyFloor(benchmark::State& state) {
    const auto bytes = stream(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPackets);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

BENCHMARK(CutPackets)->Arg(0)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyFloor)->Arg(0)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace
