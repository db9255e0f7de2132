#pragma once
// The command line of one vesk command, read with CLI11. A command declares
// its actions and their options; this picks the action its first word names
// (or the command's main one), parses the rest with CLI11, prints the help for
// -h or --help (and for the action "help"), turns every parse problem into the
// command's own usage error and runs what the arguments name.
//
// How a command is declared: in its own file, one function that declares its
// options on locals and hands over to Run, and one row.
//
//   int run(CommandLine& line) {
//       std::optional<std::string> tag;
//       CLI::App& make = line.Action("make", [&](Args words, const Io& io) { return make(words, tag, io); });
//       line.NotEmpty(make.add_option("--tag", tag));
//       return line.Run();
//   }
//   const Command kFooCommand{"foo", "one line for vesk --help", kUsage, "vesk foo: ", run};
//
// kFooCommand is named in CommandList.h and listed in Commands() (Cli.cpp).
// An action gets its words (what is not an option, in order) and counts them
// itself, in its own words. A command without actions declares its options on
// line.Main(...) instead; one with both runs Main's when the first word names
// no action. An action reports its own problems with io.BadUsage (exit code
// 2, the help follows) or io.Failed (1). A value check that refuses with its
// own words throws CLI::ValidationError("text") from the option's callback.
// An option given again takes the later value; a list takes every value, one
// per time the option is given. "--opt=value" gives a value too. No command
// has one-letter options, so a word may start with "-" ("-7", "-" for
// standard input); after "--" every argument is a word.

#include <CLI/CLI.hpp>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Cli.h"

namespace Tech::Vesk::Cli {

/// What an action writes to, and how it ends when it cannot do its work.
struct Io {
    const Command& command;
    std::ostream& out;
    std::ostream& err;

    /// "<prefix><problem>" and the command's help on `err`; kBadUsage.
    int BadUsage(std::string_view problem) const;
    /// "<prefix><problem>" on `err`; kFailed.
    int Failed(std::string_view problem) const;
};

/// The work of an action, given its words: its exit code.
using Handler = std::function<int(Args words, const Io& io)>;

class CommandLine {
public:
    CommandLine(const Command& command, Args args, std::ostream& out, std::ostream& err);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    /// Declares the action `vesk <command> <name> ...`, which runs `handler`;
    /// its options go on the app returned.
    CLI::App& Action(std::string name, Handler handler);
    /// The command's own options, and what runs when the first word names no action.
    CLI::App& Main(Handler handler);

    /// `option` refuses an empty value as a missing one.
    CLI::Option* NotEmpty(CLI::Option* option);
    /// `option` refuses being given twice ("<option> is given twice").
    CLI::Option* Once(CLI::Option* option);
    /// A missing value of `option` reads "<option> needs <what>" ("a value" unless set).
    CLI::Option* Needs(CLI::Option* option, std::string what);

    /// Parses the arguments and runs what they name; the exit code.
    int Run();

private:
    struct Slot;

    int parseAndRun(Slot& slot, Args args);
    int unknownWord(const std::string& word) const;
    std::string needs(const CLI::App& app, std::string name) const;

    Io io_;
    Args args_;
    std::vector<std::unique_ptr<Slot>> actions_;
    std::unique_ptr<Slot> main_;
    std::set<const CLI::Option*> notEmpty_;
    std::set<const CLI::Option*> once_;
    std::map<const CLI::Option*, std::string> needs_;
};

} // namespace Tech::Vesk::Cli
