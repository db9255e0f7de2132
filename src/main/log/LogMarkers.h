#pragma once
// Marker interfaces that decide, at compile time, which LogExtension
// operations of a class write anything. Each level extends the quieter one.

namespace Tech::Vesk::Logger {

/// Logs nothing.
struct ILogNone {};
/// Logs errors only.
struct ILogError : ILogNone {};
/// Logs warnings and errors.
struct ILogWarn : ILogError {};
/// Logs everything.
struct ILog : ILogWarn {};

} // namespace Tech::Vesk::Logger
