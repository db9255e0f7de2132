// CRC-32 and SHA-256 through DataUtils beside the library calls they wrap,
// on the same buffers, so the wrappers' overhead shows as the difference.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "lite/data/utils/DataUtils.h"

namespace {

using Tech::Vesk::Utils::DataUtils;

std::vector<std::uint8_t> buffer(std::int64_t size) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    std::uint32_t x = 2463534242u;
    for (auto& b : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return data;
}

void Crc32_DataUtils(benchmark::State& state) {
    const auto data = buffer(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(DataUtils::Crc32(data, 0, -1));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Crc32_Zlib(benchmark::State& state) {
    const auto data = buffer(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(crc32_z(0L, data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Sha256_DataUtils(benchmark::State& state) {
    const auto data = buffer(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(DataUtils::Sha256(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Sha256_OpenSsl(benchmark::State& state) {
    const auto data = buffer(state.range(0));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr std::int64_t k64KB = 64 << 10;
constexpr std::int64_t k1MB = 1 << 20;

} // namespace

BENCHMARK(Crc32_DataUtils)->Arg(k64KB)->Arg(k1MB);
BENCHMARK(Crc32_Zlib)->Arg(k64KB)->Arg(k1MB);
BENCHMARK(Sha256_DataUtils)->Arg(k64KB)->Arg(k1MB);
BENCHMARK(Sha256_OpenSsl)->Arg(k64KB)->Arg(k1MB);

BENCHMARK_MAIN();
