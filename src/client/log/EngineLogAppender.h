#pragma once
// EngineLogAppender: records on the engine's log output with a rich-text
// level prefix; location and stack, no time stamp (the engine adds its own).

#include "lite/log/ILogAppender.h"

namespace Tech::Vesk::Logger {

/// Writes "<color=...>[LEVEL]</color> " and the record with its location to
/// the engine log at the level's severity (info for unknown levels).
class EngineLogAppender : public ILogAppender {
public:
    void Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) override;
};

} // namespace Tech::Vesk::Logger
