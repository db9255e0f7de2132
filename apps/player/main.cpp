// vesk-player: the host program. Starts the headless engine with a package
// folder and a data folder, starts the framework's engine driver and runs
// frames, with the engine log on the console.

#include <csignal>
#include <iostream>

#include "PlayerOptions.h"
#include "client/core/VeskEngine.h"
#include "engine/Player.h"

namespace {

volatile std::sig_atomic_t g_quit = 0;

void onSignal(int) { g_quit = 1; }

} // namespace

int main(int argc, char** argv) {
    Tech::Vesk::PlayerCli::PlayerOptions options;
    if (auto exitCode = Tech::Vesk::PlayerCli::ParsePlayerOptions(argc, argv, options, std::cout, std::cerr))
        return *exitCode;

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    Engine::Player& player = Engine::Player::Start(options.config);
    Tech::Vesk::Client::VeskEngine::Start(options.develop);

    for (int frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
        if (g_quit || player.quitRequested()) break;
        if (options.config.clock == Engine::ClockMode::Manual) player.Step(options.manualDelta);
        else player.Run(1);  // paced to the screen's refresh rate
    }
    Engine::Player::Shutdown();
    return 0;
}
