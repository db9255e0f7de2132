// `vesk manifest build` over a folder beside its floor: `openssl dgst
// -sha256` and then `cksum` over the same files, the two tools a pipeline
// would otherwise run (each reads every file once). Two folders: one large
// file (the argument, MiB), and 10,000 small files of 1 to 4 KiB in 100
// subfolders. Files are written once per process into a temporary folder and
// stay in the page cache, so both sides measure digesting, not the disk.
// "peak_rss_MiB" is the process's high-water mark after the case: the build
// must stay near its start value whatever the file size.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "CommandList.h"

namespace {

namespace fs = std::filesystem;

/// Fills `out` with `size` bytes of a xorshift stream, 1 MiB at a time.
void writeNoise(const fs::path& file, std::int64_t size, std::uint32_t seed) {
    std::ofstream out(file, std::ios::binary);
    std::vector<char> chunk(1 << 20);
    std::uint32_t x = seed | 1u;
    for (std::int64_t left = size; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size())));
        for (std::size_t i = 0; i < n; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            chunk[i] = static_cast<char>(x);
        }
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        left -= static_cast<std::int64_t>(n);
    }
}

/// A folder of test files and the NUL-separated list of them for xargs.
struct Folder {
    fs::path dir;
    fs::path list;
};

/// The process's scratch folder, removed at exit.
struct Scratch {
    fs::path root;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "vesk-bench-manifest-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const fs::path& scratch() {
    static const Scratch folder;
    return folder.root;
}

Folder makeFolder(const std::string& name, const std::vector<std::pair<std::string, std::int64_t>>& files) {
    Folder folder{scratch() / name, scratch() / (name + ".list")};
    std::ofstream list(folder.list, std::ios::binary);
    std::uint32_t seed = 1;
    for (const auto& [relative, size] : files) {
        const fs::path file = folder.dir / relative;
        fs::create_directories(file.parent_path());
        writeNoise(file, size, seed++);
        list << file.string() << '\0';
    }
    return folder;
}

const Folder& bigFolder(std::int64_t mib) {
    static std::map<std::int64_t, Folder> folders;
    auto it = folders.find(mib);
    if (it == folders.end())
        it = folders.emplace(mib, makeFolder(fmt::format("big{0}", mib), {{"data.bin", mib << 20}})).first;
    return it->second;
}

const Folder& smallFolder() {
    static const Folder folder = [] {
        std::vector<std::pair<std::string, std::int64_t>> files;
        for (int i = 0; i < 10'000; ++i)
            files.emplace_back(fmt::format("d{0}/f{1}.bin", i % 100, i), 1024 + (i * 37) % 3072);
        return makeFolder("small", files);
    }();
    return folder;
}

std::int64_t folderBytes(const Folder& folder) {
    std::int64_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder.dir))
        if (e.is_regular_file()) bytes += static_cast<std::int64_t>(e.file_size());
    return bytes;
}

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

double peakRssMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void runBuild(benchmark::State& state, const Folder& folder) {
    NullBuffer sink;
    std::ostream out(&sink);
    const std::vector<std::string> args{"build", folder.dir.string()};
    for (auto _ : state)
        if (Tech::Vesk::Cli::RunManifestCommand(args, out, out) != 0) state.SkipWithError("manifest build failed");
    state.SetBytesProcessed(state.iterations() * folderBytes(folder));
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

void runFloor(benchmark::State& state, const Folder& folder) {
    const std::string list = folder.list.string();
    const std::string command = "xargs -0 -a '" + list + "' openssl dgst -sha256 > /dev/null && xargs -0 -a '" + list +
                                "' cksum > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("openssl or cksum failed");
    state.SetBytesProcessed(state.iterations() * folderBytes(folder));
}

void ManifestBuild_OneFile(benchmark::State& state) { runBuild(state, bigFolder(state.range(0))); }
void Floor_OpensslCksum_OneFile(benchmark::State& state) { runFloor(state, bigFolder(state.range(0))); }
void ManifestBuild_SmallFiles(benchmark::State& state) { runBuild(state, smallFolder()); }
void Floor_OpensslCksum_SmallFiles(benchmark::State& state) { runFloor(state, smallFolder()); }

} // namespace

// Floors before builds and small files before the large one, so the
// high-water mark a build case reports is its own.
BENCHMARK(Floor_OpensslCksum_SmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ManifestBuild_SmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Floor_OpensslCksum_OneFile)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ManifestBuild_OneFile)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
