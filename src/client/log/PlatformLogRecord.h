#pragma once
// The record form shared by the platform appenders (Android, iOS and the
// plain engine console): an eight-character level prefix and the message.

#include <exception>
#include <string_view>

#include "lite/log/VeskLogType.h"

namespace Tech::Vesk::Logger {

/// Writes "[LEVEL] " + `msg` to the engine log at the level's severity; for
/// Error the exception block follows, indented by a tab. Any other level
/// writes only "Unknown log type : " and its number, at error severity.
void WritePlatformRecord(VeskLogType type, std::string_view msg, const std::exception_ptr& ex);

} // namespace Tech::Vesk::Logger
