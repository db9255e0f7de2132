#pragma once
// The vesk tool's commands. A command reads its arguments (without the
// command's own name), writes results to `out` and problems to `err`, and
// returns the process exit code. How a command declares its command line:
// CommandLine.h.

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace Tech::Vesk::Cli {

using Args = std::span<const std::string>;

/// The exit codes of every command.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kBadUsage = 2;

class CommandLine;

/// One command of the tool.
struct Command {
    std::string_view name;     ///< e.g. "save"
    std::string_view summary;  ///< one line for the tool's help
    std::string_view help;     ///< what `vesk <name> --help` prints
    std::string_view prefix;   ///< starts each of its error lines, e.g. "vesk bundle: "
    /// Declares the command's options and actions on `line`, then returns line.Run().
    int (*run)(CommandLine& line);
    /// How a usage error names an option it does not know ({} is the word).
    std::string_view unknownOption = "unknown option '{}'";
    /// What stands between a usage error's line and the help after it.
    std::string_view gap = "";
};

/// Every command, in the order the help lists them.
std::span<const Command* const> Commands();

/// Runs the tool with `args` (the program name excluded).
int Run(Args args, std::ostream& out, std::ostream& err);

/// Runs `command` with `args` (its name excluded). Nothing it meets ends the
/// process: an unexpected failure is reported, with kFailed.
int Run(const Command& command, Args args, std::ostream& out, std::ostream& err);

} // namespace Tech::Vesk::Cli
