#pragma once
// ColorConsoleLogger: records on standard output with the level prefix in
// an ANSI colour (green, cyan, yellow, red).

#include "lite/log/ILogAppender.h"

namespace Tech::Vesk::Logger {

/// Writes the coloured "[LEVEL] ", a colour reset and the full record (time
/// and location) to standard output, holding the console lock for the whole
/// record so that prefix and text stay together.
class ColorConsoleLogger : public ILogAppender {
public:
    void Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) override;
};

} // namespace Tech::Vesk::Logger
