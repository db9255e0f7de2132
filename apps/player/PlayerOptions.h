#pragma once
// The command line of vesk-player.

#include <optional>
#include <ostream>
#include <string>

#include "engine/Player.h"

namespace Tech::Vesk::PlayerCli {

/// What the command line asks the player to do.
struct PlayerOptions {
    Engine::PlayerConfig config;  ///< clock Real unless --manual-clock, or --input without --real-clock
    int frames = 180;             ///< frames to run; 0 runs until quit
    bool framesGiven = false;     ///< --frames was given (else an input script's run lasts until it has played)
    bool develop = false;         ///< VeskEngine::Start in development mode
    float manualDelta = 0.0f;     ///< seconds per frame on the manual clock, > 0 when used
    bool realClock = false;       ///< --real-clock: frames paced to the real clock even with --input
    bool logGestures = false;     ///< log every gesture the input event dispatcher sends
    std::string audioOut;         ///< WAV file for the run's audio mix; empty: none
    std::string inputFile;        ///< recorded input to play; empty: none
    std::string recordFile;       ///< where to write the input the frames applied; empty: nowhere
    std::string screenshot;       ///< PNG file for a picture of the screen; empty: none
    int screenshotAt = 0;         ///< the frame after which the picture is taken; 0: the run's last
    bool demo = false;            ///< show the scene made in code instead of the package's game
    std::string font;             ///< the demo's font file; empty: DejaVu Sans from the usual font folders
};

/// The help text ("--help").
extern const char* const kPlayerUsage;

/// Reads the arguments (argv[0] is the program's name) into `options`. Returns
/// none when the player should start, otherwise the exit code: 0 after the
/// help (written to `out`), 2 after a usage error (written to `err`).
std::optional<int> ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::ostream& out,
                                      std::ostream& err);

} // namespace Tech::Vesk::PlayerCli
