/*
 * Formats a record first, then writes it to standard output in pieces, with only the level prefix
 * coloured.
 */
#include "lite/log/ColorConsoleLogger.h"

#include <cstdio>

#include "lite/log/ConsoleOutput.h"
#include "lite/log/LoggerUtils.h"

namespace Tech::Vesk::Logger {

namespace {

// Levels outside the four have no colour of their own.
std::string_view colourOf(VeskLogType type) {
    switch (type) {
    case VeskLogType::Debug: return "\x1b[32m";
    case VeskLogType::Info: return "\x1b[36m";
    case VeskLogType::Warn: return "\x1b[33m";
    case VeskLogType::Error: return "\x1b[31m";
    }
    return "";
}

constexpr std::string_view resetColour = "\x1b[0m";

void put(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }

} // namespace

void ColorConsoleLogger::Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) {
    std::string text = LoggerUtils::FormatLog(type, msg, ex, true, true);
    std::string_view colour = colourOf(type);
    // Taken after formatting, so other writers wait only for the output. The fwrite calls in put
    // lock the same stream again, which works because the lock is recursive.
    ConsoleLock lock;
    if (!colour.empty()) put(colour);
    put(LoggerUtils::LevelPrefix(type));
    if (!colour.empty()) put(resetColour);
    put(text);
    put("\n");
    // Flushed before the lock is released, so the record does not linger in the buffer.
    std::fflush(stdout);
}

} // namespace Tech::Vesk::Logger
