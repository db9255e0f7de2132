// The software renderer on one core. Goal: a 1080x1920 frame of 500
// sprites well under a frame's time (16.7 ms at 60 Hz). Beside it, its
// floor: clearing the frame, the least any frame costs. And a scaled blit
// of 1080x1920 beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Player.h"
#include "engine/Rendering.h"
#include "engine/SpriteRenderer.h"

namespace {

using Engine::Color32;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kSprites = 500;

// A round tile of 128x128 texels: opaque inside, a soft edge of partly
// transparent texels, clear corners, as a puzzle piece looks.
std::shared_ptr<Engine::Texture2D> tile() {
    auto texture = Engine::Texture2D::Create(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float d = std::hypot(x - 63.5f, y - 63.5f);
            const float a = std::clamp((62.0f - d) / 3.0f, 0.0f, 1.0f);
            texture->SetPixel(x, y, {uint8_t(x * 2), uint8_t(y * 2), 180, uint8_t(a * 255.0f + 0.5f)});
        }
    return texture;
}

// 1 world unit = 100 pixels, the world's origin at the frame's bottom-left.
Engine::PixelProjection view() {
    Engine::PixelProjection v;
    v.m[0][0] = v.m[1][1] = 100;
    return v;
}

// How the 500 sprites stand: at whole pixels (a grid at rest), between
// pixels (bilinear filtering), scaled by 1.37, or turned by 0..89 degrees.
enum class Layout { WholePixels, BetweenPixels, Scaled, Rotated };

struct Scene {
    std::vector<std::shared_ptr<Engine::GameObject>> objects;
    std::vector<Engine::Vector3> places;

    Scene(Layout layout) {
        auto sprite = Engine::Sprite::Create(tile(), {0, 0, 128, 128});
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0.0f, kWidth / 100.0f), y(0.0f, kHeight / 100.0f);
        for (int i = 0; i < kSprites; ++i) {
            auto go = Engine::GameObject::Create("sprite");
            Engine::Vector3 at{x(random), y(random), 0};
            if (layout != Layout::BetweenPixels) at = {std::round(at.x * 100) / 100, std::round(at.y * 100) / 100, 0};
            go->transform().setLocalPosition(at);
            if (layout == Layout::Scaled) go->transform().setLocalScale({1.37f, 1.37f, 1});
            if (layout == Layout::Rotated) go->transform().setLocalEulerAngles({0, 0, float(i % 90)});
            places.push_back(at);
            auto renderer = go->AddComponent<Engine::SpriteRenderer>();
            renderer->setSprite(sprite);
            renderer->setSortingOrder(i % 7);
            if (i % 5 == 0) renderer->setColor({1, 0.8f, 0.6f, 0.9f});
            objects.push_back(std::move(go));
        }
    }
    // Pieces on the move: frame `frame` puts each sprite off its place by
    // its own fraction of a pixel, so no quad looks as it did before.
    void Move(int frame) {
        for (size_t i = 0; i < objects.size(); ++i) {
            const double fx = std::fmod(i * 0.618034 + frame * 0.377, 1.0), fy = std::fmod(i * 0.414214 + frame * 0.291, 1.0);
            objects[i]->transform().setLocalPosition(places[i] + Engine::Vector3{float(fx / 100), float(fy / 100), 0});
        }
    }
    ~Scene() {
        for (auto& go : objects) Engine::DestroyImmediate(go);
    }
};

// At rest, a frame draws the same quads as the one before (most of them
// from their copies); moved, every quad is drawn afresh.
void BM_Frame500Sprites(benchmark::State& state) {
    Scene scene(static_cast<Layout>(state.range(0)));
    const bool moved = state.range(1) != 0;
    auto target = Engine::RenderTexture::Create(kWidth, kHeight);
    int frame = 0;
    for (auto _ : state) {
        if (moved) scene.Move(frame++);
        Engine::Rendering::Clear(target, {0.1f, 0.1f, 0.1f, 1});
        Engine::Rendering::DrawSprites(target, view());
    }
    state.counters["sprites"] = Engine::Rendering::lastStats().spritesDrawn;
}
BENCHMARK(BM_Frame500Sprites)
    ->ArgNames({"whole0_between1_scaled2_rotated3", "moved"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_ClearFrameFloor(benchmark::State& state) {
    auto target = Engine::RenderTexture::Create(kWidth, kHeight);
    for (auto _ : state) Engine::Rendering::Clear(target, {0.1f, 0.1f, 0.1f, 1});
}
BENCHMARK(BM_ClearFrameFloor)->Unit(benchmark::kMillisecond);

// 720x1280 stretched to the whole frame, bilinear.
void BM_BlitScaledToFrame(benchmark::State& state) {
    auto source = Engine::Texture2D::Create(720, 1280);
    auto target = Engine::RenderTexture::Create(kWidth, kHeight);
    for (auto _ : state) Engine::Graphics::Blit(source, target);
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_BlitScaledToFrame)->Unit(benchmark::kMillisecond);

// The floor of any blit that writes the frame: a plain copy of its bytes.
void BM_MemcpyFrameFloor(benchmark::State& state) {
    std::vector<Color32> from(size_t(kWidth) * kHeight), to(from.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(from.data());
        std::memcpy(to.data(), from.data(), to.size() * sizeof(Color32));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_MemcpyFrameFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Engine::PlayerConfig config;
    config.echoLogToConsole = false;
    config.dataPath = std::filesystem::temp_directory_path() / "vesk-bench-render";
    Engine::Player::Start(config);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Engine::Player::Shutdown();
    return 0;
}
