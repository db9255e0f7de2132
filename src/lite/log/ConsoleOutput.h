#pragma once
// Writes to the process's standard output under its stream lock, so that
// the lines of concurrent writers never interleave.

#include <string_view>

namespace Tech::Vesk::Logger {

/// Holds the standard output stream's lock while it lives (recursive).
class ConsoleLock {
public:
    ConsoleLock();
    ~ConsoleLock();
    ConsoleLock(const ConsoleLock&) = delete;
    ConsoleLock& operator=(const ConsoleLock&) = delete;
};

/// Writes `text` and a line break to standard output in one locked step, then flushes.
void WriteConsoleLine(std::string_view text);

} // namespace Tech::Vesk::Logger
