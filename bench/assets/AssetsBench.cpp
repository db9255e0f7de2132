// Loading and handing out assets, beside the floor of decoding the same
// files directly; the cost of one counted reference; the mixer's cost per
// voice per frame (goal: 8 voices of 48 kHz stereo in under 2 % of a
// 16.7 ms frame, 334 us).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "client/assets/AssetBus.h"
#include "client/assets/AssetInstance.h"
#include "client/assets/stores/AssetBundleStore.h"
#include "client/assets/stores/NewAssetBundleSource.h"
#include "client/core/FrameBus.h"
#include "common/TestMedia.h"
#include "engine/AudioClip.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/TextAsset.h"
#include "engine/Texture2D.h"
#include "lite/log/Log.h"

namespace {

using namespace Tech::Vesk;
using Client::Assets::AssetBundleStore;
using Client::Assets::AssetBus;

// 100 source files: 50 sprites of 32x32, 30 sounds of 0.1 s, 20 texts.
struct Corpus {
    // The same 100 files in two forms: assets keeps them one by one for direct decoding, bundle
    // packs them for the store, and desc names them in JSON.
    std::vector<Engine::BundleAsset> assets;
    std::vector<uint8_t> bundle;
    std::string desc;

    Corpus() {
        for (int i = 0; i < 50; ++i)
            assets.push_back(Testing::Asset("sprite" + std::to_string(i), "Sprite",
                                            Testing::MakePng(32, 32, [i](int x, int y) {
                                                // With x and y at most 31, the products reach at
                                                // most 248 and fit a byte. Blue holds i, so no two
                                                // sprites have the same pixels.
                                                return Engine::Color32{uint8_t(x * 8), uint8_t(y * 8), uint8_t(i), 255};
                                            })));
        for (int i = 0; i < 30; ++i)
            assets.push_back(Testing::Asset("sound" + std::to_string(i), "AudioClip", Testing::MakeWav(0.1f, 44100, 1, 200.0f + i)));
        for (int i = 0; i < 20; ++i)
            assets.push_back(Testing::Asset("text" + std::to_string(i), "TextAsset",
                                            Testing::TextBytes(std::string(2000, char('a' + i % 26)))));
        bundle = Testing::BuildBundle("bench", assets);
        nlohmann::json element = {{"name", "bench"}, {"assets", nlohmann::json::array()}};
        for (const auto& a : assets) element["assets"].push_back(a.name);
        // Wrapping the element in json::array makes the top level a list with one bundle:
        // [{"assets":["sprite0", ...],"name":"bench"}].
        desc = nlohmann::json::array({element}).dump();
    }
};

// Built on the first call and shared by the benchmarks after that. They call it before their timed
// loops, so building the corpus is not measured.
const Corpus& corpus() {
    static const Corpus c;
    return c;
}

void BM_BundleLoadAndGetEveryAsset(benchmark::State& state) {
    const Corpus& c = corpus();
    AssetBus::SetSource(std::make_shared<Client::Assets::NewAssetBundleSource>());
    // The bundle is copied once here, outside the loop; each pass then hands over only the shared
    // pointer.
    auto bytes = std::make_shared<const std::vector<uint8_t>>(c.bundle);
    std::vector<std::shared_ptr<Client::Assets::AssetRef>> refs;
    // Reserved up front, and clear() keeps the capacity, so the vector does not grow inside the
    // timed loop.
    refs.reserve(c.assets.size());
    for (auto _ : state) {
        AssetBundleStore::InitDesc(c.desc);
        AssetBundleStore::AddAssetBundleBytes("bench", bytes);
        for (const auto& a : c.assets) refs.push_back(AssetBus::LoadAsset(a.name));
        benchmark::DoNotOptimize(refs.back());
        // Every reference is given back before the store is cleared, and the frame pass ends the
        // cycle. All of this lies inside the loop, so the time covers teardown as well as loading.
        for (auto& r : refs) r->Dispose();
        refs.clear();
        AssetBundleStore::Clear();
        Client::FrameBus::OnFrame();
    }
    // Counts assets rather than passes: 10 passes over 100 assets are 1000 items. The direct
    // decoding below counts the same way, so the two rates compare.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.assets.size()));
}
BENCHMARK(BM_BundleLoadAndGetEveryAsset)->Unit(benchmark::kMillisecond);

// The floor: decoding the same files straight from memory.
void BM_DecodeTheSameFilesDirectly(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        for (const auto& a : c.assets) {
            // The type strings must match those given in Corpus; whatever is neither a sprite nor
            // a sound is treated as text.
            if (a.type == "Sprite") benchmark::DoNotOptimize(Engine::Texture2D::Decode(a.data, a.name));
            else if (a.type == "AudioClip") benchmark::DoNotOptimize(Engine::AudioClip::Decode(a.data, a.name));
            else benchmark::DoNotOptimize(Engine::TextAsset::Create(a.name, std::string(a.data.begin(), a.data.end())));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.assets.size()));
}
BENCHMARK(BM_DecodeTheSameFilesDirectly)->Unit(benchmark::kMillisecond);

void BM_AssetRefNewAndDispose(benchmark::State& state) {
    auto instance = std::make_shared<Client::Assets::AssetInstance>("x", Engine::TextAsset::Create("x", "x"));
    auto holder = instance->NewRef();  // keeps the instance from being disposed
    for (auto _ : state) {
        auto ref = instance->NewRef();
        ref->Dispose();
    }
    holder->Dispose();
}
BENCHMARK(BM_AssetRefNewAndDispose);

void BM_AssetBusLoadCachedAndDispose(benchmark::State& state) {
    const Corpus& c = corpus();
    AssetBus::SetSource(std::make_shared<Client::Assets::NewAssetBundleSource>());
    AssetBundleStore::InitDesc(c.desc);
    AssetBundleStore::AddAssetBundleBytes("bench", c.bundle);
    // Holds its own reference to text3 through the loop, so disposing ref never gives up the last
    // one. The first load also happens here, outside the timing.
    auto holder = AssetBus::LoadAsset("text3");
    for (auto _ : state) {
        auto ref = AssetBus::LoadAsset("text3");
        ref->Dispose();
    }
    holder->Dispose();
    AssetBundleStore::Clear();
    Client::FrameBus::OnFrame();
}
BENCHMARK(BM_AssetBusLoadCachedAndDispose);

// One 60 Hz frame (800 sample frames at 48 kHz) of N stereo 48 kHz voices.
void BM_MixerFrame(benchmark::State& state) {
    Engine::PlayerConfig config;
    config.echoLogToConsole = false;
    Engine::Player::Start(config);
    const int voices = static_cast<int>(state.range(0));
    auto host = Engine::GameObject::Create("speakers");
    auto clip = Engine::AudioClip::Create("loop", 48000, 2, 48000);
    // 48000 frames of 2 channels make 96000 samples. The ramp runs from -0.5 to 0.495 and repeats
    // every 200 samples, so exactly 480 periods fit and the pattern continues unbroken where the
    // clip loops.
    std::vector<float> samples(96000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 200) / 200.0f - 0.5f;
    clip->SetData(samples, 0);
    for (int i = 0; i < voices; ++i) {
        auto source = host->AddComponent<Engine::AudioSource>();
        source->setClip(clip);
        // A pass takes 800 of the clip's 48000 frames, so 60 passes play it through once. Without
        // looping, the voices would end and later passes would have nothing to mix.
        source->setLoop(true);
        source->setVolume(0.5f);
        source->Play();
    }
    for (auto _ : state) benchmark::DoNotOptimize(Engine::AudioMixer::Render(800).data());
    // An inverted rate is the elapsed time divided by the count, here voices times passes. For
    // example, 8 voices over 1000 passes in 0.04 s give 0.04 / 8000 s, or 5 microseconds per voice
    // and frame.
    state.counters["per_voice_frame_us"] = benchmark::Counter(
        static_cast<double>(voices) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    Engine::Player::Shutdown();
}
// With one voice, any fixed cost of Render falls on that voice alone; with eight it is shared, so
// the two per-voice figures can differ.
BENCHMARK(BM_MixerFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Only problems are logged: the debug lines of every load would be measured too.
    Tech::Vesk::Logger::Log::SetLogMask(Tech::Vesk::Logger::VeskLogType::Error);
    Tech::Vesk::Logger::Log::SetDebugEnabled(false);
    // Initialize removes the flags it knows from argv, so anything left over is unrecognized and
    // ends the program with 1 before a benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
