/*
 * Builds a plain-text record by choosing prefix and severity from the level, then appending the
 * message and, for errors, the exception.
 */
#include "client/log/PlatformLogRecord.h"

#include <string>

#include "lite/core/Text.h"
#include "engine/Debug.h"
#include "lite/log/LoggerUtils.h"

namespace Tech::Vesk::Logger {

void WritePlatformRecord(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) {
    std::string_view prefix;
    Engine::LogSeverity severity = Engine::LogSeverity::Info;
    switch (type) {
    case VeskLogType::Debug: prefix = "[DEBUG] "; break;
    // The second space pads the shorter name, so messages line up after eight characters.
    case VeskLogType::Info: prefix = "[INFO]  "; break;
    case VeskLogType::Warn:
        prefix = "[WARN]  ";
        severity = Engine::LogSeverity::Warning;
        break;
    case VeskLogType::Error:
        prefix = "[ERROR] ";
        severity = Engine::LogSeverity::Error;
        break;
    default:
        // The message and exception are left out here.
        Engine::Debug::Log(Engine::LogSeverity::Error, "Unknown log type : " + ToText(type));
        return;
    }
    std::string text(prefix);
    text += msg;
    // An exception passed with a lower level is ignored.
    if (type == VeskLogType::Error && ex) LoggerUtils::AppendException(text, ex, "\t");
    Engine::Debug::Log(severity, text);
}

} // namespace Tech::Vesk::Logger
