/*
 * Feeds the whole tool broken or extreme input and checks that it comes back with the expected
 * exit code instead of crashing. Each case goes through Cli::Run with the command's name as its
 * first argument, and reads its input from a file called "in" or from the folder "res". A failing
 * run must also say something on the error stream.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "lite/data/utils/IOTestDir.h"

namespace Tech::Vesk::Cli {
namespace {

struct Hostile {
    const char* name;
    std::string file;    ///< content of "in" (written when not empty)
    std::vector<std::string> args;
    int code;
};

// googletest prints a parameter with this, so a failure shows the case's name and not its long
// content.
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class CliHostileInput : public Testing::IOTestDir, public ::testing::WithParamInterface<Hostile> {};

// Whatever the input, a command ends with a message and an exit code.
TEST_P(CliHostileInput, EndsWithAnExitCodeAndAMessage) {
    if (!GetParam().file.empty()) put("in", GetParam().file);
    // The byte E9 followed by nothing is not valid UTF-8. The file is made for every case, though
    // only the "manifest build" ones read the folder.
    put("res/caf\xE9", "x");
    std::ostringstream out, err;
    const int code = Cli::Run(GetParam().args, out, err);
    EXPECT_EQ(code, GetParam().code) << err.str();
    if (code != 0) {
        EXPECT_NE(err.str(), "");
    }
}

// Balanced brackets 100,000 levels deep: a parser that recursed once per level could run out of
// stack.
const std::string kDeep = std::string(100'000, '[') + std::string(100'000, ']');

// Binary contents pass their length because they may hold a zero byte: without the 9, the string
// starting with \x00 would be empty and no file would be written. Text that is not UTF-8 is still
// readable as a manifest and exits with 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliHostileInput,
    ::testing::Values(Hostile{"ManifestBuildOfANameThatIsNotUtf8", "", {"manifest", "build", "res"}, 1},
                      Hostile{"ManifestBuildTextOfANameThatIsNotUtf8", "", {"manifest", "build", "res", "--text"}, 1},
                      Hostile{"ManifestShowOfDeepJson", kDeep, {"manifest", "show", "in"}, 1},
                      Hostile{"ManifestShowOfADeepEntry", "[{\"name\":\"a\",\"id\":" + kDeep + "}]", {"manifest", "show", "in"}, 1},
                      Hostile{"ManifestShowOfBinary", std::string("\x00\xFF\xFE{[\n\n\x80:", 9), {"manifest", "show", "in"}, 1},
                      Hostile{"ManifestShowOfTextNotUtf8", "name:\xFF\nid:\xC3\ntags:\xE9,\n", {"manifest", "show", "in"}, 0},
                      Hostile{"ManifestDiffOfTextNotUtf8", "name:\xFF\nid:\xC3", {"manifest", "diff", "in", "in"}, 0},
                      Hostile{"PacketOfBinary", std::string("\x00\xFF \xFE", 4), {"packet", "--file", "in"}, 1},
                      Hostile{"PacketJsonOfBinary", std::string("AAAA \xFF\xFE", 7), {"packet", "--json", "--file", "in"}, 1},
                      Hostile{"PacketEncodeOfAHugeNumber", "", {"packet", "encode", "--sign", std::string(400, '9')}, 2}),
    [](const auto& tp) { return std::string(tp.param.name); });

} // namespace
} // namespace Tech::Vesk::Cli
