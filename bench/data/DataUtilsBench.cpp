// CRC-32 and SHA-256 through DataUtils beside their peers on the same
// buffers: zlib's crc32_z (the goal is at least 3x its speed) and OpenSSL's
// one-shot SHA-256 (the wrapper's overhead shows as the difference). The
// streamed CRC feeds the same bytes in 64 KiB pieces.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "lite/data/utils/DataUtils.h"
#include "lite/data/utils/Digests.h"

namespace {

using Tech::Vesk::Utils::DataUtils;

// Fills the buffer from a xorshift generator with a fixed non-zero seed, keeping the low byte of
// each 32-bit state. Every case of one size therefore digests identical bytes, so the rates can be
// compared. A zero seed would stay zero through all three shifts and give a constant buffer.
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
    // The buffer is built before the loop, so only the checksum is timed; DoNotOptimize keeps the
    // otherwise unused result from being dropped.
    for (auto _ : state) benchmark::DoNotOptimize(DataUtils::Crc32(data, 0, -1));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Crc32_Stream(benchmark::State& state) {
    const auto data = buffer(state.range(0));
    const std::span<const std::uint8_t> bytes(data);
    for (auto _ : state) {
        Tech::Vesk::Utils::Crc32Stream crc;
        // A fresh checksum object per iteration keeps one pass from continuing the last. The min
        // shortens the final piece when the size is no multiple of 65536; 1 MiB divides evenly
        // into 16 updates.
        for (std::size_t at = 0; at < bytes.size(); at += 65536) crc.Update(bytes.subspan(at, std::min<std::size_t>(65536, bytes.size() - at)));
        benchmark::DoNotOptimize(crc.Value());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Crc32_Zlib(benchmark::State& state) {
    const auto data = buffer(state.range(0));
    // Zero is the value zlib starts a new CRC-32 from.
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
    // EVP_MAX_MD_SIZE has room for the largest digest OpenSSL produces; SHA-256 fills the first 32
    // bytes.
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
// At 64 KiB the loop would make a single Update call, so only the larger size exercises joining
// pieces.
BENCHMARK(Crc32_Stream)->Arg(k1MB);
BENCHMARK(Crc32_Zlib)->Arg(k64KB)->Arg(k1MB);
BENCHMARK(Sha256_DataUtils)->Arg(k64KB)->Arg(k1MB);
BENCHMARK(Sha256_OpenSsl)->Arg(k64KB)->Arg(k1MB);

BENCHMARK_MAIN();
