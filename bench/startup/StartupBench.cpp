// Cold start-up of the example package to the first frame of "UpdateView",
// and its parts: the metadata of the host's modules, the update module's
// signature check and load (the first mapping of a process is measured
// once, as only one is cold), the four bundle loads and the update screen's
// instantiation. The signature check runs beside its floor, SHA-512 of the
// same bytes (Ed25519 hashes the message with SHA-512 once).
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/core/VeskEngine.h"
#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Player.h"
#include "lite/core/FacadeContext.h"
#include "main/bootstrap/AssemblyDefine.h"
#include "main/bootstrap/HotUpdateRuntime.h"
#include "main/bootstrap/Startup.h"
#include "runtime/SignedModule.h"

namespace {

using namespace Tech::Vesk;
namespace fs = std::filesystem;

const fs::path kPackage = VESK_EXAMPLE_PACKAGE;

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> moduleBytes() { return readFile(kPackage / "dlls/android/Assembly-Update.dll.bytes"); }

// A player on the example package for one measured piece; torn down with every facade.
class Session {
public:
    /// With `driver`, the framework's engine driver starts too (its log goes to the silent engine log).
    explicit Session(bool driver = true) {
        Engine::PlayerConfig config;
        config.echoLogToConsole = false;
        config.packagePath = kPackage;
        config.dataPath = fs::temp_directory_path() / "vesk-bench-startup-data";
        config.urlOpening = Engine::UrlOpening::LogOnly;
        player_ = &Engine::Player::Start(config);
        if (driver) Client::VeskEngine::Start(false);
    }
    ~Session() {
        Engine::Player::Shutdown();
        FacadeContexts::ResetAll();
    }
    Engine::Player& player() { return *player_; }

private:
    Engine::Player* player_;
};

void LoadModuleOnce(::Runtime::CodeRuntime& runtime) {
    for (const auto name : Bootstrap::AssemblyDefine::AOTMetaAssemblyNames)
        runtime.LoadMetadata(readFile(kPackage / ("dlls/android/" + std::string(name) + ".bytes")),
                             ::Runtime::MetadataMode::Superset);
    runtime.LoadModule(moduleBytes());
}

// First: the one cold mapping of this process (memfd, dlopen, the module's registrations).
void BM_ModuleLoad_FirstMapping(benchmark::State& state) {
    Session session;
    auto& runtime = Bootstrap::HotUpdateRuntime::Current();
    for (const auto name : Bootstrap::AssemblyDefine::AOTMetaAssemblyNames)
        runtime.LoadMetadata(readFile(kPackage / ("dlls/android/" + std::string(name) + ".bytes")),
                             ::Runtime::MetadataMode::Superset);
    const auto bytes = moduleBytes();
    for (auto _ : state) runtime.LoadModule(bytes);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ModuleLoad_FirstMapping)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_Metadata(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> files;
    for (const auto name : Bootstrap::AssemblyDefine::AOTMetaAssemblyNames)
        files.push_back(readFile(kPackage / ("dlls/android/" + std::string(name) + ".bytes")));
    const auto key = Bootstrap::HotUpdateRuntime::TrustedKey();
    for (auto _ : state) {
        ::Runtime::CodeRuntime runtime(key);
        for (const auto& f : files) benchmark::DoNotOptimize(runtime.LoadMetadata(f, ::Runtime::MetadataMode::Superset));
    }
}
BENCHMARK(BM_Metadata)->Unit(benchmark::kMicrosecond);

void BM_ModuleSignatureCheck(benchmark::State& state) {
    const auto bytes = moduleBytes();
    const auto key = Bootstrap::HotUpdateRuntime::TrustedKey();
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(::Runtime::OpenSignedModule(bytes, key, error));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ModuleSignatureCheck)->Unit(benchmark::kMicrosecond);

void BM_ModuleSignatureCheck_FloorSha512(benchmark::State& state) {
    const auto bytes = moduleBytes();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha512(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ModuleSignatureCheck_FloorSha512)->Unit(benchmark::kMicrosecond);

// A run's module load once the process has mapped the module: signature,
// description, ABI and metadata checks, and taking the mapping up again.
void BM_ModuleLoad_Mapped(benchmark::State& state) {
    const auto bytes = moduleBytes();
    std::vector<std::vector<uint8_t>> metadata;
    for (const auto name : Bootstrap::AssemblyDefine::AOTMetaAssemblyNames)
        metadata.push_back(readFile(kPackage / ("dlls/android/" + std::string(name) + ".bytes")));
    const auto key = Bootstrap::HotUpdateRuntime::TrustedKey();
    {
        ::Runtime::CodeRuntime warm(key);
        for (const auto& m : metadata) warm.LoadMetadata(m, ::Runtime::MetadataMode::Superset);
        warm.LoadModule(bytes);
    }
    for (auto _ : state) {
        state.PauseTiming();
        ::Runtime::CodeRuntime runtime(key);
        for (const auto& m : metadata) runtime.LoadMetadata(m, ::Runtime::MetadataMode::Superset);
        state.ResumeTiming();
        runtime.LoadModule(bytes);
    }
}
BENCHMARK(BM_ModuleLoad_Mapped)->Unit(benchmark::kMicrosecond);

void BM_BundleLoads(benchmark::State& state) {
    Session session;
    const fs::path dir = kPackage / "assetbundles/android/assets";
    const std::string names[] = {std::string(Bootstrap::Startup::TextBundle), "font", "ui_common_init", "update"};
    for (auto _ : state) {
        std::vector<std::shared_ptr<Engine::AssetBundle>> bundles;
        for (const auto& n : names) bundles.push_back(Engine::AssetBundle::LoadFromFile(dir / n));
        state.PauseTiming();
        for (auto& b : bundles)
            if (b) b->Unload(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BundleLoads)->Unit(benchmark::kMicrosecond);

void BM_InstantiateUpdateView(benchmark::State& state) {
    Session session;
    {
        ::Runtime::CodeRuntime& runtime = Bootstrap::HotUpdateRuntime::Current();
        LoadModuleOnce(runtime);
    }
    auto bundle = Engine::AssetBundle::LoadFromFile(kPackage / "assetbundles/android/assets/update");
    const Bootstrap::LoadedBundles bundles{bundle};
    for (auto _ : state) {
        const auto view = Engine::Instantiate(bundle->LoadAsset<Engine::GameObject>("UpdateView"));
        view->setName("UpdateView");
        view->SendMessage("SetLoadedBundles", Bootstrap::LoadedBundles{});
        state.PauseTiming();
        Engine::DestroyImmediate(view);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateUpdateView)->Unit(benchmark::kMicrosecond);

// Everything from the engine's start to the end of UpdateView's first frame:
// the framework, the services, the metadata, the module (mapped already,
// after the first run), the bundles and the screen.
void BM_ColdStartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Session session(false);  // the start-up component starts the driver
        Engine::GameObject::Create("Startup")->AddComponent<Bootstrap::Startup>();
        session.player().Step(1.0f / 60);  // Startup shows the screen
        session.player().Step(1.0f / 60);  // the screen's first frame
        state.PauseTiming();
        if (!Engine::GameObject::Find("UpdateView")) state.SkipWithError("UpdateView did not show");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdStartupToFirstFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
