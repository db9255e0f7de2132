// What input costs a frame: one pre-frame beat of every recogniser while
// nothing is touched (goal: under 1 us), and a hit test over 1,000 2D
// colliders beside a plain loop over the same rectangles.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/input/InputEventBus.h"
#include "client/input/InputEventDispatcher.h"
#include "client/input/InputEventHandler.h"
#include "client/input/InputEventManager.h"
#include "client/input/keyboard/EscapeEvent.h"
#include "client/input/mobile/DoubleClickEvent.h"
#include "client/input/mobile/DoublePointEvent.h"
#include "client/input/mobile/MultiPointActiveEvent.h"
#include "client/input/mobile/ScaleEvent.h"
#include "client/input/mobile/SinglePointEvent.h"
#include "client/input/mouse/ButtonEvent.h"
#include "client/input/mouse/ScrollEvent.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Physics2D.h"
#include "engine/Player.h"
#include "engine/Rect.h"
#include "engine/SpriteRenderer.h"
#include "lite/log/Log.h"

namespace {

using namespace Tech::Vesk;
using namespace Tech::Vesk::Client::Input;

template <class T>
std::shared_ptr<T> made(std::shared_ptr<T> p) {
    if (!p) throw std::logic_error("a bench object was not made");
    return p;
}

Engine::Player& startPlayer() {
    Engine::PlayerConfig config;
    config.echoLogToConsole = false;
    auto& player = Engine::Player::Start(config);
    player.Step(1.0f / 60.0f);
    return player;
}

// Every recogniser the framework has, beaten by hand with no touch, button or key.
void BM_PreFrameBeatIdle(benchmark::State& state) {
    startPlayer();
    {
        InputEventManager iem;
        iem.Stop();
        iem.GetOrNewEvent<LeftButtonEvent>();
        iem.GetOrNewEvent<RightButtonEvent>();
        iem.GetOrNewEvent<ScrollEvent>();
        iem.GetOrNewEvent<SinglePointEvent>();
        iem.GetOrNewEvent<DoubleClickEvent>();
        iem.GetOrNewEvent<ScaleEvent>();
        iem.GetOrNewEvent<DoublePointEvent>();
        iem.GetOrNewEvent<MultiPointActiveEvent>();
        iem.GetOrNewEvent<EscapeEvent>();
        for (auto _ : state) iem.Beat();
        state.counters["recognisers"] = static_cast<double>(iem.Events().size());
    }
    Engine::Player::Shutdown();
}
BENCHMARK(BM_PreFrameBeatIdle)->Unit(benchmark::kNanosecond);

// 1,000 unit squares scattered over a 40 x 40 area: a few lie under any point.
struct Scatter {
    std::vector<Engine::Vector2> centres;
    Scatter() {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> at(-20.0f, 20.0f);
        for (int i = 0; i < 1000; ++i) centres.push_back({at(random), at(random)});
    }
};

const Scatter& scatter() {
    static const Scatter s;
    return s;
}

constexpr Engine::Vector2 kProbe{0.3f, -0.2f};

void makeSprites(bool handlers) {
    int order = 0;
    for (auto c : scatter().centres) {
        auto go = Engine::GameObject::Create("tile");
        go->transform().setLocalPosition({c.x, c.y, 0});
        made(go->AddComponent<Engine::SpriteRenderer>())->setSortingOrder(order++ % 7);
        made(go->AddComponent<Engine::BoxCollider2D>());
        if (handlers) made(go->AddComponent<InputEventHandler>())->OnPointDown = [](Msg::MsgData&) { return false; };
    }
}

// The floor: the same squares as plain rectangles.
void BM_PlainLoop1000(benchmark::State& state) {
    std::vector<Engine::Rect> rects;
    for (auto c : scatter().centres) rects.push_back({c.x - 0.5f, c.y - 0.5f, 1.0f, 1.0f});
    for (auto _ : state) {
        int found = 0;
        for (const auto& r : rects) found += r.xMin() <= kProbe.x && kProbe.x <= r.xMax() && r.yMin() <= kProbe.y &&
                                             kProbe.y <= r.yMax();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainLoop1000)->Unit(benchmark::kMicrosecond);

// The engine's point query into a buffer of 256; with Arg 1, something in
// the scene moves before each query, so every collider's world placement
// is computed again (as in a frame where things move).
void BM_OverlapPoint1000(benchmark::State& state) {
    startPlayer();
    makeSprites(false);
    auto mover = Engine::GameObject::Create("mover");
    const bool moving = state.range(0) != 0;
    std::vector<std::shared_ptr<Engine::Collider2D>> buffer(256);
    int found = 0;
    float x = 0;
    for (auto _ : state) {
        if (moving) mover->transform().setLocalPosition({x += 1, 0, 0});
        found = Engine::Physics2D::OverlapPointNonAlloc(kProbe, buffer);
        benchmark::DoNotOptimize(found);
    }
    state.counters["under_the_point"] = found;
    Engine::Player::Shutdown();
}
BENCHMARK(BM_OverlapPoint1000)->ArgName("moved")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The bus's whole hit test of a press: no UI, a ray that hits no 3D
// collider, then the 2D colliders under the point, their renderers sorted
// and every handler asked (each refuses, so all are walked).
void BM_HitTest1000(benchmark::State& state) {
    startPlayer();
    auto eye = Engine::GameObject::Create("Main Camera");
    eye->transform().setLocalPosition({0, 0, -10});
    made(eye->AddComponent<Engine::Camera>())->setOrthographic(true);
    makeSprites(true);
    InputEventBus::Reset();
    Msg::MsgData press{std::string(InputEventDispatcher::MSG_PointDown)};
    press.SetData(InputEventDispatcher::STR_ScenePos, Engine::Vector2{600, 900});
    press.SetData(InputEventDispatcher::STR_GamePos, kProbe);
    const auto executer = InputEventBus::Executer(
        [](InputEventHandler& handler, Msg::MsgData& msg) { return handler.OnPointDown(msg); });
    for (auto _ : state) benchmark::DoNotOptimize(InputEventBus::ExecuteInputEvent(press, executer, {}));
    InputEventBus::state() = {};
    InputEventDispatcher::state() = {};
    Engine::Player::Shutdown();
}
BENCHMARK(BM_HitTest1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    Tech::Vesk::Logger::Log::SetLogMask(Tech::Vesk::Logger::VeskLogType::Error);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
