/*
 * Formats a record as rich text for the engine log: richLevelOf picks the coloured prefix and the
 * severity, LoggerUtils formats the body, and the prefix goes in front of it.
 */
#include "client/log/EngineLogAppender.h"

#include "engine/Debug.h"
#include "lite/log/LoggerUtils.h"

namespace Tech::Vesk::Logger {

namespace {

// The prefix views a string literal, so it stays valid after richLevelOf returns.
struct RichLevel {
    std::string_view prefix;
    Engine::LogSeverity severity;
};

RichLevel richLevelOf(VeskLogType type) {
    switch (type) {
    case VeskLogType::Debug: return {"<color=lime>[DEBUG]</color> ", Engine::LogSeverity::Info};
    case VeskLogType::Info: return {"<color=cyan>[INFO]</color> ", Engine::LogSeverity::Info};
    case VeskLogType::Warn: return {"<color=yellow>[WARN]</color> ", Engine::LogSeverity::Warning};
    case VeskLogType::Error: return {"<color=red>[ERROR]</color> ", Engine::LogSeverity::Error};
    }
    // Reached only by values outside the four levels, which are still logged rather than dropped.
    return {"<color=white>[UNKNOWN]</color> ", Engine::LogSeverity::Info};
}

} // namespace

void EngineLogAppender::Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) {
    RichLevel level = richLevelOf(type);
    std::string text = LoggerUtils::FormatLog(type, msg, ex, false, true);
    text.insert(0, level.prefix);
    Engine::Debug::Log(level.severity, text);
}

} // namespace Tech::Vesk::Logger
