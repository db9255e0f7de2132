#pragma once
// The contract between the log facade and one log sink.

#include <exception>
#include <string_view>

#include "lite/log/VeskLogType.h"

namespace Tech::Vesk::Logger {

/// Formats and writes log records to one sink (console, file, engine log).
class ILogAppender {
public:
    virtual ~ILogAppender() = default;

    /// Writes one record: its level, its message text (may be empty) and the
    /// exception it reports (null for none). May be called from any thread.
    virtual void Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) = 0;
};

} // namespace Tech::Vesk::Logger
