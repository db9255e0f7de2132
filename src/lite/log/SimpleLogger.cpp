/*
 * Formats a record with time and location, puts the level prefix before the time stamp and hands
 * the console one finished string.
 */
#include "lite/log/SimpleLogger.h"

#include "lite/log/ConsoleOutput.h"
#include "lite/log/LoggerUtils.h"

namespace Tech::Vesk::Logger {

void SimpleLogger::Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) {
    std::string text = LoggerUtils::FormatLog(type, msg, ex, true, true);
    text.insert(0, LoggerUtils::LevelPrefix(type));
    WriteConsoleLine(text);
}

} // namespace Tech::Vesk::Logger
