#pragma once
// The vesk tool's commands. A command reads its arguments (without the
// command's own name), writes results to `out` and problems to `err`, and
// returns the process exit code: 0 done, 1 failed, 2 bad usage.

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace Tech::Vesk::Cli {

using Args = std::span<const std::string>;

/// One command of the tool.
struct Command {
    std::string_view name;     ///< e.g. "save"
    std::string_view summary;  ///< one line for the tool's help
    int (*run)(Args args, std::ostream& out, std::ostream& err);
};

/// Every command, in the order the help lists them.
std::span<const Command> Commands();

/// Runs the tool with `args` (the program name excluded).
int Run(Args args, std::ostream& out, std::ostream& err);

} // namespace Tech::Vesk::Cli
