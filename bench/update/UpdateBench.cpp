// The hot update against a loopback development server (`vesk serve`'s, on
// its own thread), for a 50 MiB release of 100 files where 5 files (5 %)
// changed:
//   - Update: the updater from check to ready (signed manifest fetched and
//     opened, the changed files downloaded into part files, each checked for
//     size and SHA-256 and staged, the release marked ready), polled once
//     per frame of the player loop, beside the peer CurlChangedFiles:
//     libcurl alone downloading the same changed files into files, one
//     after another on one connection (goal: within 1.2x);
//   - Apply: the next start applying the staged release (every staged file
//     checked again and flushed, the journal, the moves, the new state),
//     beside the floor ApplyFloor: the same files only moved into place and
//     flushed.
// Bytes are the changed files' bytes.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "DevServer.h"
#include "engine/Network.h"
#include "engine/Player.h"
#include "lite/data/ResInfo.h"
#include "lite/data/ResInfoSet.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"
#include "main/update/ReleaseManifest.h"
#include "main/update/ReleaseStore.h"
#include "main/update/Updater.h"

namespace {

namespace fs = std::filesystem;
using namespace Tech::Vesk;

constexpr int kFiles = 100;
constexpr std::size_t kFileBytes = 512 * 1024;  // 100 files: 50 MiB
constexpr int kChanged = 5;                      // 5 %

std::string noise(std::size_t n, unsigned seed) {
    std::string text(n, '\0');
    std::mt19937 random(seed);
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        const auto word = random();
        std::memcpy(text.data() + i, &word, 4);
    }
    return text;
}

void writeFile(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string fileName(int i) { return "assetbundles/android/assets/bundle" + std::to_string(i); }

// Writes the files of `release` and its signed manifest into `folder`.
std::string publish(const fs::path& folder, int release, const ::Runtime::Ed25519SigningKey& key) {
    Data::ResInfoSet files;
    for (int i = 0; i < kFiles; ++i) {
        const bool changed = release > 1 && i % (kFiles / kChanged) == 0;
        const std::string content = noise(kFileBytes, static_cast<unsigned>(i * 7 + (changed ? release : 1)));
        writeFile(folder / fileName(i), content);
        auto res = std::make_shared<Data::ResInfo>(
            Data::ResInfo::FromData(fileName(i), std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size())));
        res->Name = fileName(i);
        files.Add(std::move(res));
    }
    const std::string text = Update::ReleaseManifest::Sign(release, files, key);
    writeFile(folder / "release.manifest", text);
    return text;
}

// One server, one player and both releases for the whole program.
struct World {
    fs::path root;
    ::Runtime::Ed25519SigningKey key = ::Runtime::Ed25519SigningKey::Generate();
    std::string packaged;
    std::optional<Update::ReleaseManifest> next;
    std::vector<std::string> changed;  // paths of the changed files
    std::optional<Cli::DevServer> server;

    World() {
        root = fs::temp_directory_path() / ("vesk-update-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        packaged = publish(root / "package", 1, key);
        const std::string text = publish(root / "server", 2, key);
        std::string error;
        next = Update::ReleaseManifest::Open(text, key.publicKey(), error);
        for (const auto& res : Update::CompareReleases(Update::ReleaseManifest::Open(packaged, key.publicKey(), error)->Files(),
                                                       next->Files()).Changed)
            changed.push_back(*res->Name);
        Cli::DevServerOptions options;
        options.root = root / "server";
        server.emplace(options);
        server->Start();
        Engine::PlayerConfig config;
        config.echoLogToConsole = false;
        config.packagePath = root / "package";
        config.dataPath = root / "data";
        fs::create_directories(config.dataPath);
        Engine::Player::Start(config);
        // Warnings and errors only: every step of every run is logged.
        Logger::Log::SetLogMask(Logger::VeskLogType::Warn | Logger::VeskLogType::Error);
    }
    ~World() {
        Engine::Player::Shutdown();
        server.reset();
        fs::remove_all(root);
    }

    fs::path data() const { return root / "data"; }
    Update::ReleaseStore store() const { return Update::ReleaseStore(data().string(), "android", key.publicKey(), packaged); }
    std::int64_t changedBytes() const { return static_cast<std::int64_t>(changed.size() * kFileBytes); }
    void resetData() const {
        fs::remove_all(data());
        fs::create_directories(data());
    }
};

World& world() {
    static World instance;
    return instance;
}

void frame() {
    Engine::Network::WaitForActivity(std::chrono::milliseconds(1));
    Engine::Player::current()->Step(0.0f);
}

void BM_Update(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.resetData();
        state.ResumeTiming();
        Update::UpdaterSettings settings;
        settings.serverUrl = w.server->BaseUrl();
        Update::Updater updater(w.store(), settings);
        while (true) {
            const auto& status = updater.Poll();
            if (status.phase == Update::UpdatePhase::Done || status.phase == Update::UpdatePhase::Failed) break;
            frame();
        }
        if (!updater.Status().readyForNextStart) {
            state.SkipWithError(updater.Status().text.c_str());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * w.changedBytes());
}
BENCHMARK(BM_Update)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t toFile(char* data, std::size_t size, std::size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

void BM_CurlChangedFiles(benchmark::State& state) {
    World& w = world();
    const fs::path folder = w.root / "curl";
    fs::create_directories(folder);
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, toFile);
    for (auto _ : state) {
        for (const std::string& path : w.changed) {
            const std::string target = (folder / fs::path(path).filename()).string();
            std::FILE* file = std::fopen(target.c_str(), "wb");
            curl_easy_setopt(curl, CURLOPT_URL, (w.server->BaseUrl() + "/" + path).c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
            const CURLcode code = curl_easy_perform(curl);
            std::fclose(file);
            if (code != CURLE_OK) {
                state.SkipWithError(curl_easy_strerror(code));
                break;
            }
        }
    }
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(state.iterations() * w.changedBytes());
}
BENCHMARK(BM_CurlChangedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The installed release again, with the changed files of the next one
// staged as the updater leaves them: the start of either apply case.
auto stageChangedFiles(World& w) {
    w.resetData();
    auto store = w.store();
    for (const std::string& path : w.changed) {
        fs::create_directories(fs::path(store.StagedFile(path)).parent_path());
        fs::copy_file(w.root / "server" / path, store.StagedFile(path));
    }
    return store;
}

void BM_Apply(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = stageChangedFiles(w);
        store.MarkReady(*w.next);
        state.ResumeTiming();
        const auto report = w.store().BeginStart();
        if (!report.applied) {
            state.SkipWithError("the release was not applied");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * w.changedBytes());
}
BENCHMARK(BM_Apply)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyFloor(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = stageChangedFiles(w);
        state.ResumeTiming();
        for (const std::string& path : w.changed) {
            const std::string target = (w.data() / path).string();
            Utils::IOUtils::FlushFile(store.StagedFile(path));
            fs::create_directories(fs::path(target).parent_path());
            fs::rename(store.StagedFile(path), target);
        }
        Utils::IOUtils::FlushDir((w.data() / fs::path(w.changed.front()).parent_path()).string());
    }
    state.SetBytesProcessed(state.iterations() * w.changedBytes());
}
BENCHMARK(BM_ApplyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
