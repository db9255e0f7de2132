// vesk-player run as a user runs it: recorded input, its recording, the log.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lite/data/utils/IOTestDir.h"

namespace Tech::Vesk::Cli {
namespace {

using ::testing::HasSubstr;

// Outcome of one player process. The code stays -1 if the pipe cannot be opened or the process
// does not exit normally.
struct PlayerResult {
    int code = -1;
    std::string output;  // stdout and stderr
};

class PlayerRun : public Testing::IOTestDir {
protected:
    // Runs the player through the shell. The paths are quoted so that spaces in them survive,
    // while `args` is left bare for the shell to split into options. Stderr is merged into stdout,
    // so one pipe carries the whole log.
    PlayerResult Player(const std::string& args) {
        const std::string command = std::string("'") + VESK_PLAYER + "' --data '" + at("data") + "' --package '" +
                                    at("package") + "' " + args + " 2>&1";
        PlayerResult run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return run;
        std::array<char, 4096> buffer;
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
        // The pipe has been read to its end by now. Closing it earlier could kill a player that is
        // still writing. pclose returns a wait status, from which the exit code has to be
        // extracted.
        const int status = ::pclose(pipe);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    std::string Read(const std::string& relative) {
        std::ifstream in(at(relative));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The log without the main thread's id, which each process has its own of.
    static std::string WithoutThreadId(const std::string& log) {
        // Drops the one line that differs between otherwise equal runs, so two logs can be
        // compared as a whole.
        std::istringstream in(log);
        std::string line, out;
        while (std::getline(in, line))
            if (line.find("Main thread id: ") == std::string::npos) out += line + '\n';
        return out;
    }
};

// Covers the ways to give a time: an absolute frame, an offset from the previous event and seconds
// from the start.
constexpr const char* kScript =
    "# a tap, then a drag\n"
    "10 touch-down 0 540 960\n"
    "+0 touch-up 0 540 960\n"  // waits a frame behind the down
    "0.5s touch-down 0 100 100\n"
    "+10 touch-move 0 300 100\n"
    "+1 touch-up 0 300 100\n";

TEST_F(PlayerRun, TheSameScriptOnTheSameClockGivesTheSameRunAndRecording) {
    put("taps.txt", kScript);
    const PlayerResult first = Player("--input taps.txt --record first.txt --log-gestures");
    const PlayerResult second = Player("--input taps.txt --record second.txt --log-gestures");
    ASSERT_EQ(first.code, 0) << first.output;
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_EQ(WithoutThreadId(first.output), WithoutThreadId(second.output));
    EXPECT_THAT(first.output, HasSubstr("Gesture MsgData(Click@InputEventBus,scenePos=(540, 960),gamePos=(540, 960))"));
    EXPECT_THAT(first.output, HasSubstr("Gesture MsgData(DragStart@InputEventBus,scenePos=(100, 100),gamePos=(100, "
                                        "100),offset=(200, 0))"));
    EXPECT_EQ(Read("first.txt"), Read("second.txt"));
    // The recording holds resolved frames. The +0 event lands on 11, one frame behind its
    // touch-down, and 0.5s becomes frame 30, which is 60 frames a second. From there +10 gives 40
    // and +1 gives 41.
    EXPECT_EQ(Read("first.txt"),
              "# vesk-player input recording: absolute frames\n"
              "10 touch-down 0 540 960\n"
              "11 touch-up 0 540 960\n"
              "30 touch-down 0 100 100\n"
              "40 touch-move 0 300 100\n"
              "41 touch-up 0 300 100\n");

    // The recording replays the same gestures on another clock.
    const PlayerResult replay = Player("--input first.txt --manual-clock 0.1 --log-gestures");
    ASSERT_EQ(replay.code, 0) << replay.output;
    EXPECT_THAT(replay.output, HasSubstr("Click@InputEventBus"));
}

TEST_F(PlayerRun, BadInputIsRefusedWithTheReason) {
    put("bad.txt", "1 touch-down 0 1 1\n2 tuch-up 0 1 1\n");
    PlayerResult run = Player("--input bad.txt");
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.output, HasSubstr("vesk-player: bad.txt: line 2: unknown kind 'tuch-up'"));

    run = Player("--input missing.txt");
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.output, HasSubstr("vesk-player: cannot read the input script 'missing.txt'"));

    // The script is still the bad one, yet the conflict between the two clocks must be reported.
    run = Player("--input bad.txt --real-clock --manual-clock 0.1");
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.output, HasSubstr("vesk-player: choose one of --manual-clock and --real-clock"));

    // An option without its value gets the same message as an unknown one.
    run = Player("--record");
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.output, HasSubstr("vesk-player: unknown or incomplete option '--record'"));
}

} // namespace
} // namespace Tech::Vesk::Cli
