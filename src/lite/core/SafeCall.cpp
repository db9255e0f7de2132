/*
 * Turns a failed guarded call into one log record: the texts and the exception's message fill a
 * format chosen by argument count, and the exception itself goes along to the log.
 */
#include "lite/core/SafeCall.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include "lite/core/Exception.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Sys::detail {

namespace {

// One format per argument count; {0} is the target, {1} the operation.
constexpr std::string_view kExecuteFormats[] = {
    "Execute {0}.{1}() error, desc={2}, error={3}",
    "Execute {0}.{1}({2}) error, desc={3}, error={4}",
    "Execute {0}.{1}({2},{3}) error, desc={4}, error={5}",
    "Execute {0}.{1}({2},{3},{4}) error, desc={5}, error={6}",
    "Execute {0}.{1}({2},{3},{4},{5}) error, desc={6}, error={7}",
    "Execute {0}.{1}({2},{3},{4},{5},{6}) error, desc={7}, error={8}",
};

} // namespace

void reportExecuteError(const std::string& targetText, const std::string& operationText,
                        std::initializer_list<std::string> argTexts, std::string_view desc,
                        const std::exception_ptr& ex) {
    fmt::dynamic_format_arg_store<fmt::format_context> args;
    args.push_back(targetText);
    args.push_back(operationText);
    // The order of the pushes is the numbering of the placeholders: target, operation, arguments,
    // desc, error.
    for (const std::string& text : argTexts) args.push_back(text);
    args.push_back(desc);
    args.push_back(ExceptionMessage(ex));
    // The count is the index, so at most five arguments fit. Two pick the third format, whose {0}
    // to {5} match the 2 + 2 + 2 values pushed.
    std::string message = fmt::vformat(kExecuteFormats[argTexts.size()], args);
    Logger::Log::Error(message, ex);
}

} // namespace Tech::Vesk::Sys::detail
