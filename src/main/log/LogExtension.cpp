/*
 * Turns a message and an optional exception into one tagged record and passes it to the engine
 * log. The templates in the header have already applied the class's marker, so nothing is filtered
 * here. The exception block comes from ExceptionText, which callers can also use alone.
 */
#include "main/log/LogExtension.h"

#include "engine/Debug.h"
#include "main/log/LogHelper.h"
#include "lite/log/LoggerUtils.h"

namespace Tech::Vesk::Logger::LogExtension {

// Strips at most one leading separator; text that does not start with one is returned as it is.
std::string ExceptionText(const std::exception_ptr& ex) {
    std::string text;
    LoggerUtils::AppendException(text, ex, LoggerUtils::logIndent);
    // The block starts on a line of its own; here it follows " **** ".
    if (text.starts_with(LoggerUtils::LineSeparator)) text.erase(0, LoggerUtils::LineSeparator.size());
    return text;
}

namespace detail {

void write(VeskLogType level, std::string_view name, std::string_view msg, const std::exception_ptr& ex) {
    std::string text = LogHelper::TaggedText(name, msg);
    if (ex) {
        text += " **** ";
        text += ExceptionText(ex);
    }
    // A level other than Error or Warn is logged at info severity.
    Engine::LogSeverity severity = level == VeskLogType::Error  ? Engine::LogSeverity::Error
                                   : level == VeskLogType::Warn ? Engine::LogSeverity::Warning
                                                                : Engine::LogSeverity::Info;
    Engine::Debug::Log(severity, text);
}

} // namespace detail

} // namespace Tech::Vesk::Logger::LogExtension
