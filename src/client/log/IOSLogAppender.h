#pragma once
// IOSLogAppender: the iOS build's appender, writing short records to the engine log.

#include "lite/log/ILogAppender.h"

namespace Tech::Vesk::Logger {

/// Writes the eight-character level prefix and the message to the engine log
/// at the level's severity; errors carry the exception block, indented by a tab.
class IOSLogAppender : public ILogAppender {
public:
    void Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) override;
};

} // namespace Tech::Vesk::Logger
