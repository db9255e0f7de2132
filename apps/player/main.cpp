// vesk-player: the host program. Starts the headless engine with a package
// folder and a data folder, starts the framework's engine driver and runs
// frames, with the engine log on the console.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "PlayerOptions.h"
#include "client/core/VeskEngine.h"
#include "engine/AudioMixer.h"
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

    // The mix is kept in memory and written once the run ends.
    std::vector<float> mix;
    int mixRate = Engine::AudioMixer::sampleRate();
    int recorder = 0;
    if (!options.audioOut.empty())
        recorder = Engine::AudioMixer::AddOutput([&](std::span<const float> frame, int rate) {
            mix.insert(mix.end(), frame.begin(), frame.end());
            mixRate = rate;
        });

    Engine::Player& player = Engine::Player::Start(options.config);
    Tech::Vesk::Client::VeskEngine::Start(options.develop);

    for (int frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
        if (g_quit || player.quitRequested()) break;
        if (options.config.clock == Engine::ClockMode::Manual) player.Step(options.manualDelta);
        else player.Run(1);  // paced to the screen's refresh rate
    }
    Engine::Player::Shutdown();
    if (recorder == 0) return 0;
    Engine::AudioMixer::RemoveOutput(recorder);
    std::string error;
    if (!Engine::WriteWavFile(options.audioOut, mix, Engine::AudioMixer::kChannels, mixRate, &error)) {
        std::fprintf(stderr, "vesk-player: cannot write the audio to '%s': %s\n", options.audioOut.c_str(), error.c_str());
        return 1;
    }
    std::printf("vesk-player: wrote %.2f s of audio to %s\n",
                static_cast<double>(mix.size() / Engine::AudioMixer::kChannels) / mixRate, options.audioOut.c_str());
    return 0;
}
