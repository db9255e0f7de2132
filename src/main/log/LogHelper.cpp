/*
 * Composes one text per record and passes it to the engine log, adding only an exception's
 * message, not its stack lines.
 */
#include "main/log/LogHelper.h"

#include "lite/core/Exception.h"
#include "engine/Debug.h"

namespace Tech::Vesk::Logger {

namespace {

// With a null `e` the text comes back unchanged, without a trailing ": ".
std::string withReason(std::string text, const std::exception_ptr& e) {
    if (e) {
        text += ": ";
        text += ExceptionMessage(e);
    }
    return text;
}

} // namespace

// TaggedText("Net", "retry") gives "<color=cyan>[Net]</color> retry". LogExtension builds its
// records with it too, so a change of format here shows in both.
std::string LogHelper::TaggedText(std::string_view name, std::string_view msg) {
    std::string text = "<color=cyan>[";
    text += name;
    text += "]</color> ";
    text += msg;
    return text;
}

void LogHelper::Log(std::string_view name, std::string_view msg) {
    Engine::Debug::Log(Engine::LogSeverity::Info, TaggedText(name, msg));
}

void LogHelper::LogWarn(std::string_view name, std::string_view msg, const std::exception_ptr& e) {
    Engine::Debug::Log(Engine::LogSeverity::Warning, withReason(TaggedText(name, msg), e));
}

void LogHelper::LogError(std::string_view name, std::string_view msg, const std::exception_ptr& e) {
    Engine::Debug::Log(Engine::LogSeverity::Error, withReason(TaggedText(name, msg), e));
}

} // namespace Tech::Vesk::Logger
