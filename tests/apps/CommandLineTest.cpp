/*
 * Tests the argument parser shared by the tool's commands, using a made-up command "try" with the
 * actions "make" and "take". runTry registers the options and handlers, and parsing writes what it
 * found into the Seen that the fixture lends through a global pointer. The tests then check that
 * record together with the exit code and the output. The last two tests leave "try" aside and
 * check the help of the real commands and of the tool itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandList.h"
#include "apps/CommandRun.h"

namespace Tech::Vesk::Cli {
namespace {

using Testing::Result;

// What the command "try" was given.
struct Seen {
    // Set only by a handler, so an empty string shows that no action ran.
    std::string action;
    std::vector<std::string> words;
    // Optional, so an option that was not given differs from one given an empty value.
    std::optional<std::string> name;
    std::vector<std::string> tags;
    std::optional<std::string> key;
    std::optional<int> port;
    bool flag = false;
};

Seen* seen = nullptr; // the test's, while it runs

// Runs anew for each command run. It receives nothing but the parser, so the place to record into
// has to come from the global, which must be set before.
int runTry(CommandLine& line) {
    Seen& s = *seen;
    // Builds the handler for one action. The handler holds a reference to the Seen and a pointer
    // to a string literal, and both outlive the run.
    const auto record = [&s](const char* action) {
        return [&s, action](Args words, const Io&) {
            s.action = action;
            s.words.assign(words.begin(), words.end());
            return kDone;
        };
    };
    CLI::App& make = line.Action("make", record("make"));
    // The three string options differ on purpose: --name refuses an empty value, --tag collects
    // its values, and --key may be given once.
    line.NotEmpty(make.add_option("--name", s.name));
    make.add_option("--tag", s.tags);
    line.Once(make.add_option("--key", s.key));
    make.add_flag("--flag", s.flag);
    // "80" completes the message "--port needs 80" for a missing value. The callback throws the
    // same words for a wrong one, so both mistakes read alike.
    line.Needs(make.add_option_function<std::string>("--port",
                                                     [&s](const std::string& text) {
                                                         if (text != "80") throw CLI::ValidationError("--port needs 80");
                                                         s.port = 80;
                                                     }),
               "80");
    line.Action("take", record("take"));
    return line.Run();
}

const Command kTry{"try", "a command of the test", "usage: vesk try make|take ...\n", "try: ", runTry};

struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string err; ///< its first line
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public ::testing::Test {
protected:
    // googletest makes a new fixture for each test, so every test starts with an empty Seen.
    // Several runs inside one test share it.
    void SetUp() override { seen = &s; }
    void TearDown() override { seen = nullptr; }
    Result run(const std::vector<std::string>& args) { return Testing::RunCommand(kTry, args); }
    Seen s;
};

// Words and options may be mixed. Each --tag takes just the next argument, so "b" after "--tag x"
// is a word and not a second tag.
TEST_F(CommandLineTest, AnActionGetsItsWordsInOrderAndEachOptionTakesOneValue) {
    const Result r = run({"make", "a", "--tag", "x", "b", "--tag", "y", "--flag", "c"});
    EXPECT_EQ(r.code, kDone) << r.err;
    EXPECT_EQ(s.action, "make");
    EXPECT_EQ(s.words, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(s.tags, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(s.flag);
}

// An option that needs a value takes the next argument even when it starts with a dash; after "=",
// the value may itself look like an option.
TEST_F(CommandLineTest, AValueMayStartWithADashOrFollowAnEqualsSign) {
    EXPECT_EQ(run({"make", "--name", "-x", "--tag=--y"}).code, kDone);
    EXPECT_EQ(s.name, "-x");
    EXPECT_EQ(s.tags, std::vector<std::string>{"--y"});
}

// No command has one-letter options: "-x" is a word, or the value of the option before it.
TEST_F(CommandLineTest, AWordMayStartWithADash) {
    // "-n" follows --name and becomes its value, while "-y" follows the flag, which takes none,
    // and so stays a word. A lone "-" and "-5" are words too.
    const Result r = run({"make", "-x", "--name", "-n", "--flag", "-y", "--tag=t", "-z", "-", "-5"});
    EXPECT_EQ(r.code, kDone) << r.err;
    EXPECT_EQ(s.words, (std::vector<std::string>{"-x", "-y", "-z", "-", "-5"}));
    EXPECT_EQ(s.name, "-n");
    EXPECT_EQ(s.tags, std::vector<std::string>{"t"});
}

// Holds for an option registered without Once; --key, which has it, is refused the second time.
TEST_F(CommandLineTest, TheLaterValueOfAnOptionGivenAgainWins) {
    EXPECT_EQ(run({"make", "--name", "a", "--name", "b"}).code, kDone);
    EXPECT_EQ(s.name, "b");
}

TEST_F(CommandLineTest, WordsAfterADoubleDashAreWordsWhateverTheyLookLike) {
    // Even --help loses its meaning here: the action runs and receives it as a word. The "--"
    // itself is not passed on.
    const Result r = run({"make", "--", "-x", "--tag", "--help"});
    EXPECT_EQ(r.code, kDone) << r.err;
    EXPECT_EQ(s.words, (std::vector<std::string>{"-x", "--tag", "--help"}));
    EXPECT_TRUE(s.tags.empty());
}

// --name belongs to "make" alone, so "take" refuses it, and its handler does not run.
TEST_F(CommandLineTest, AnOptionOfAnotherActionIsUnknownHere) {
    const Result r = run({"take", "--name", "n"});
    EXPECT_EQ(r.code, kBadUsage);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "try: unknown option '--name'");
    EXPECT_EQ(s.action, "");
}

TEST_F(CommandLineTest, AUsageErrorIsOneLineAndThenTheHelp) {
    const Result r = run({"make", "--tag"});
    EXPECT_EQ(r.code, kBadUsage);
    EXPECT_EQ(r.out, "");
    // The prefix "try: " and the usage text both come from kTry, and the message goes between
    // them.
    EXPECT_EQ(r.err, "try: --tag needs a value\nusage: vesk try make|take ...\n");
}

class CommandLineUsage : public CommandLineTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CommandLineUsage, NamesTheProblemAndRunsNothing) {
    const Result r = run(GetParam().args);
    EXPECT_EQ(r.code, GetParam().code);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), GetParam().err);
    // The parser has to finish its checks before it calls the handler, or a bad command line could
    // do half of its work.
    EXPECT_EQ(s.action, "");
}

// The order of the checks shows in the cases with two mistakes: an unknown option is named before
// a missing or refused value, even when it stands later, as in "--port 81 --fast". A line break
// inside an argument is printed as the two characters \n, which keeps the message on one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineUsage,
    ::testing::Values(
        Case{"NoAction", {}, kBadUsage, "try: missing subcommand"},
        Case{"UnknownAction", {"bake"}, kBadUsage, "try: unknown subcommand 'bake'"},
        Case{"AnOptionWhereTheActionStands", {"--name", "n", "make"}, kBadUsage, "try: unknown subcommand '--name'"},
        Case{"UnknownOption", {"make", "--fast"}, kBadUsage, "try: unknown option '--fast'"},
        Case{"UnknownOptionOnOneLine", {"make", "--a\nb"}, kBadUsage, "try: unknown option '--a\\nb'"},
        Case{"UnknownOptionBeforeAMissingValue", {"make", "--fast", "--tag"}, kBadUsage, "try: unknown option '--fast'"},
        Case{"UnknownOptionBeforeARefusedValue", {"make", "--port", "81", "--fast"}, kBadUsage,
             "try: unknown option '--fast'"},
        Case{"MissingValue", {"make", "a", "--name"}, kBadUsage, "try: --name needs a value"},
        Case{"EmptyValueRefused", {"make", "--name", ""}, kBadUsage, "try: --name needs a value"},
        Case{"EmptyValueAfterEquals", {"make", "--name="}, kBadUsage, "try: --name needs a value"},
        Case{"GivenTwice", {"make", "--key", "a", "--key", "b"}, kBadUsage, "try: --key is given twice"},
        Case{"MissingValueInItsOwnWords", {"make", "--port"}, kBadUsage, "try: --port needs 80"},
        Case{"RefusedValueInItsOwnWords", {"make", "--port", "81"}, kBadUsage, "try: --port needs 80"},
        Case{"AValueForAFlag", {"make", "--flag=maybe"}, kBadUsage, "try: Could not convert: --flag = maybe"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Asking for help beats other mistakes: "make --fast -h" prints the help and does not complain
// about --fast.
TEST_F(CommandLineTest, HelpIsAnsweredWhereverItIsAskedFor) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"help"},
                                                 {"make", "--fast", "-h"}, {"take", "a", "--help"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.code, kDone) << args.back();
        EXPECT_EQ(r.out, kTry.help);
        EXPECT_EQ(r.err, "");
    }
    // Checked once after the loop, as the runs share one Seen and any handler would have left its
    // name there.
    EXPECT_EQ(s.action, "");
}

// Every command of the tool answers --help and -h with its help on standard
// output, and so does "help" in place of an action where it has actions.
TEST(CommandHelp, EveryCommandAnswersHelp) {
    // Goes through the tool's own list, so a command added to it is tested without a change here.
    for (const Command* command : Commands()) {
        for (const char* ask : {"--help", "-h"}) {
            const Result r = Testing::RunCommand(*command, {ask});
            EXPECT_EQ(r.code, kDone) << command->name << " " << ask;
            EXPECT_EQ(r.out, command->help) << command->name << " " << ask;
            EXPECT_EQ(r.err, "") << command->name << " " << ask;
        }
    }
    // These are named by hand because they are tested as commands with actions; for another
    // command, "help" could be an ordinary word.
    for (const Command* command : {&kBundleCommand, &kManifestCommand, &kModuleCommand}) {
        const Result r = Testing::RunCommand(*command, {"help"});
        EXPECT_EQ(r.code, kDone) << command->name;
        EXPECT_EQ(r.out, command->help) << command->name;
    }
}

TEST(CommandHelp, TheToolListsItsCommands) {
    std::ostringstream out, err;
    EXPECT_EQ(Cli::Run(std::vector<std::string>{"--help"}, out, err), kDone);
    // The two spaces are the indent of the list, so a command's name inside a sentence does not
    // count unless it is indented too.
    for (const Command* command : Commands()) EXPECT_NE(out.str().find("  " + std::string(command->name)), std::string::npos);
    EXPECT_EQ(err.str(), "");

    std::ostringstream noOut, usage;
    EXPECT_EQ(Cli::Run(std::vector<std::string>{}, noOut, usage), kBadUsage);
    // Without arguments the same text appears, but on the error stream and with the code for bad
    // usage.
    EXPECT_EQ(usage.str(), out.str());

    std::ostringstream unknownOut, unknown;
    EXPECT_EQ(Cli::Run(std::vector<std::string>{"pack"}, unknownOut, unknown), kBadUsage);
    // The full help follows the message, so the expected text is built from the first run's
    // output.
    EXPECT_EQ(unknown.str(), "vesk: unknown command 'pack'\n" + out.str());
}

} // namespace
} // namespace Tech::Vesk::Cli
