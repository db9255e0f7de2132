/*
 * Hands each record unchanged to WritePlatformRecord, which builds the text and picks the
 * severity.
 */
#include "client/log/SimpleConsoleLogger.h"

#include "client/log/PlatformLogRecord.h"

namespace Tech::Vesk::Logger {

void SimpleConsoleLogger::Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) {
    WritePlatformRecord(type, msg, ex);
}

} // namespace Tech::Vesk::Logger
