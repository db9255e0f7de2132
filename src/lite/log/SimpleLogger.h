#pragma once
// SimpleLogger: the facade's default appender, one plain line per record on
// standard output.

#include "lite/log/ILogAppender.h"

namespace Tech::Vesk::Logger {

/// Writes "[LEVEL] " and the full record (time and location) to standard output.
class SimpleLogger : public ILogAppender {
public:
    void Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) override;
};

} // namespace Tech::Vesk::Logger
