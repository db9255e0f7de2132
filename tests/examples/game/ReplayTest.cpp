// The example game played headless by vesk-player from its recorded input,
// as the README shows: the same input and clock give the same run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace Game {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Reports are switched off: what the network does, and when, is no part of a replay.
constexpr const char* kSettings = "{\"scoreServer\": \"\"}\n";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below `folder` by its relative path, with its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = readFile(entry.path());
    return files;
}

// The log without the main thread's id, which each process has its own of.
std::string withoutThreadId(const std::string& log) {
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("Main thread id: ") == std::string::npos) out += line + '\n';
    return out;
}

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vesk-replay-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    struct Run {
        int code = -1;
        std::string log;  // stdout and stderr
    };
    // Plays the recorded game in the folder `name` (its data folder "data"),
    // as a user would from there.
    Run Play(const std::string& name, const std::string& extra = "") {
        const fs::path folder = root_ / name;
        fs::create_directories(folder / "data");
        if (!fs::exists(folder / "data" / "game_settings")) std::ofstream(folder / "data" / "game_settings") << kSettings;
        const std::string command = "cd '" + folder.string() + "' && '" + VESK_PLAYER + "' --package '" +
                                    VESK_EXAMPLE_PACKAGE + "' --data data --input '" + VESK_EXAMPLE_MOVES +
                                    "' --screenshot end.png " + extra + " 2>&1";
        Run run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return run;
        std::array<char, 4096> buffer;
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.log.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    fs::path root_;
};

TEST_F(ReplayTest, TheRecordedGameGivesTheSameLogScreenshotAndSaveEveryTime) {
    // Both runs in one folder, so that the paths in their logs are the same.
    const Run first = Play("run");
    fs::rename(root_ / "run", root_ / "first");
    const Run second = Play("run");
    ASSERT_EQ(first.code, 0) << first.log;
    ASSERT_EQ(second.code, 0) << second.log;

    EXPECT_EQ(withoutThreadId(first.log), withoutThreadId(second.log));
    const std::string shot = readFile(root_ / "first" / "end.png");
    EXPECT_GT(shot.size(), 1000u);
    EXPECT_TRUE(shot == readFile(root_ / "run" / "end.png")) << "the screenshots differ";
    const auto saved = filesBelow(root_ / "first" / "data");
    EXPECT_EQ(saved, filesBelow(root_ / "run" / "data"));

    // It is a game: level 1 won, on to level 2, in French.
    EXPECT_THAT(first.log, HasSubstr("PuzzleGame starts level 1: 10 moves for 300 points, 5 kinds"));
    EXPECT_THAT(first.log, HasSubstr("PuzzleGame refuses the swap (0,0)-(0,1): it makes no match"));
    EXPECT_THAT(first.log, HasSubstr("PuzzleGame level 1 won with 910 points in 7 moves (best 910)"));
    EXPECT_THAT(first.log, HasSubstr("PuzzleGame starts level 2"));
    EXPECT_THAT(first.log, HasSubstr("PuzzleGame speaks fr"));
    EXPECT_THAT(first.log, HasSubstr("PuzzleGame sends no score reports"));
    EXPECT_EQ(saved.at("puzzle/best_score"), "910");
    EXPECT_EQ(saved.at("puzzle/next_level"), "1");
    EXPECT_EQ(saved.at("puzzle/levels_won"), "1");
    EXPECT_EQ(saved.at("puzzle/language"), "fr");
}

TEST_F(ReplayTest, TheNextRunGoesOnFromTheSave) {
    ASSERT_EQ(Play("game").code, 0);
    const Run again = Play("game", "--frames 120");
    ASSERT_EQ(again.code, 0) << again.log;
    EXPECT_THAT(again.log, HasSubstr("PuzzleGame starts level 2: 12 moves for 600 points, 5 kinds"));
    EXPECT_THAT(again.log, ::testing::Not(HasSubstr("PuzzleGame starts level 1")));
    EXPECT_EQ(readFile(root_ / "game" / "data" / "puzzle" / "best_score"), "910");
}

} // namespace
} // namespace Game
