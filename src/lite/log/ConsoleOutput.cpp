#include "lite/log/ConsoleOutput.h"

#include <cstdio>

namespace Tech::Vesk::Logger {

ConsoleLock::ConsoleLock() { flockfile(stdout); }

ConsoleLock::~ConsoleLock() { funlockfile(stdout); }

void WriteConsoleLine(std::string_view text) {
    ConsoleLock lock;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed per record, so a crash right after a record loses nothing.
    std::fflush(stdout);
}

} // namespace Tech::Vesk::Logger
