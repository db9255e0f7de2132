#pragma once
// Runs one of the vesk tool's commands in-process and keeps what it wrote.

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"

namespace Tech::Vesk::Testing {

/// The exit code and the two streams of one command run.
struct Result {
    int code;
    std::string out;
    std::string err;
};

/// Runs `command` with `args` (its name excluded), as the tool runs it.
inline Result RunCommand(const Cli::Command& command, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = Cli::Run(command, args, out, err);
    return {code, out.str(), err.str()};
}

/// A bad-usage case: its name, the arguments and the first line of the error.
struct Usage {
    const char* name;
    std::vector<std::string> args;
    std::string firstLine;
};

inline void PrintTo(const Usage& c, std::ostream* os) { *os << c.name; }

} // namespace Tech::Vesk::Testing
