#pragma once
// EmptyLogger: an appender that discards every record (silences the log).

#include "lite/log/ILogAppender.h"

namespace Tech::Vesk::Logger {

/// Discards every record.
class EmptyLogger : public ILogAppender {
public:
    void Record(VeskLogType, std::string_view, const std::exception_ptr&) override {}
};

} // namespace Tech::Vesk::Logger
