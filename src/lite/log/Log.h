#pragma once
// Log: the framework's leveled log facade. Records below the mask are
// dropped before any formatting; the rest go to every appender in order.
//
//   Log::Info("Loaded " + name);
//   Log::Info(entity);                               // its text form
//   try { ... } catch (...) { Log::Error("Save failed", std::current_exception()); }
//
// Any thread may log. Records take no lock: the appender list is an
// immutable snapshot published atomically (copy-on-write), the mask and the
// flags are atomics. A replaced list, and the appenders in it, stays alive
// until the process ends, because another thread may still be walking it.

#include <exception>
#include <memory>
#include <source_location>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lite/core/Text.h"
#include "lite/log/ILogAppender.h"
#include "lite/log/VeskLogType.h"

namespace Tech::Vesk::Logger {

namespace detail {
/// Values that are not already texts; they are logged through ToText.
template <class T>
concept LogValue = !std::is_convertible_v<const T&, std::string_view> &&
                   !std::is_convertible_v<const T&, const char*>;
} // namespace detail

/// Static leveled log facade over an ordered list of appenders.
class Log {
public:
    /// All four levels.
    static constexpr VeskLogType LOG_TYPE_ALL = static_cast<VeskLogType>(15);
    /// All levels but Debug.
    static constexpr VeskLogType LOG_TYPE_NO_DEBUG = static_cast<VeskLogType>(14);

    using Location = std::source_location;

    /// Logs `msg` at Debug level.
    static void Debug(std::string_view msg, Location loc = Location::current());
    static void Debug(const char* msg, Location loc = Location::current()) { Debug(orEmpty(msg), loc); }
    template <detail::LogValue T>
    static void Debug(const T& msg, Location loc = Location::current()) {
        if (accepts(VeskLogType::Debug)) Debug(std::string_view(ToText(msg)), loc);
    }

    /// Logs `msg` at Info level.
    static void Info(std::string_view msg, Location loc = Location::current());
    static void Info(const char* msg, Location loc = Location::current()) { Info(orEmpty(msg), loc); }
    template <detail::LogValue T>
    static void Info(const T& msg, Location loc = Location::current()) {
        if (accepts(VeskLogType::Info)) Info(std::string_view(ToText(msg)), loc);
    }

    /// Logs `msg` at Warn level.
    static void Warn(std::string_view msg, Location loc = Location::current());
    static void Warn(const char* msg, Location loc = Location::current()) { Warn(orEmpty(msg), loc); }
    template <detail::LogValue T>
    static void Warn(const T& msg, Location loc = Location::current()) {
        if (accepts(VeskLogType::Warn)) Warn(std::string_view(ToText(msg)), loc);
    }

    /// Logs `msg` at Error level with the exception it reports (null for none).
    static void Error(std::string_view msg, const std::exception_ptr& ex = nullptr,
                      Location loc = Location::current());
    static void Error(const char* msg, const std::exception_ptr& ex = nullptr,
                      Location loc = Location::current()) {
        Error(orEmpty(msg), ex, loc);
    }
    template <detail::LogValue T>
    static void Error(const T& msg, const std::exception_ptr& ex = nullptr,
                      Location loc = Location::current()) {
        if (accepts(VeskLogType::Error)) Error(std::string_view(ToText(msg)), ex, loc);
    }

    /// Filters `type` by the mask, then hands the record to each appender in
    /// list order. A failing appender is reported on standard output (its
    /// message line, then its stack text line) and the next one still runs.
    /// The caller location is available to LoggerUtils during the fan-out.
    static void Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex = nullptr,
                       Location loc = Location::current());
    static void Record(VeskLogType type, const char* msg, const std::exception_ptr& ex = nullptr,
                       Location loc = Location::current()) {
        Record(type, orEmpty(msg), ex, loc);
    }
    template <detail::LogValue T>
    static void Record(VeskLogType type, const T& msg, const std::exception_ptr& ex = nullptr,
                       Location loc = Location::current()) {
        if (accepts(type)) Record(type, std::string_view(ToText(msg)), ex, loc);
    }

    /// Replaces all appenders by `appender` (a null one is kept but skipped).
    static void SetAppender(std::shared_ptr<ILogAppender> appender);
    /// Appends `appender` at the end of the list; duplicates are allowed.
    static void AddAppender(std::shared_ptr<ILogAppender> appender);
    /// A copy of the current appender list, in order (initially one SimpleLogger).
    static std::vector<std::shared_ptr<ILogAppender>> Appenders();

    /// The mask last set (initially LOG_TYPE_ALL).
    static VeskLogType LogMask();
    /// Stores the mask and sets each of the four Enabled flags from its bit.
    static void SetLogMask(VeskLogType mask);

    /// Advisory flags (initially true): callers test them before composing a
    /// costly text. Records are filtered by the mask alone.
    static bool DebugEnabled();
    static void SetDebugEnabled(bool enabled);
    static bool InfoEnabled();
    static void SetInfoEnabled(bool enabled);
    static bool WarnEnabled();
    static void SetWarnEnabled(bool enabled);
    static bool ErrorEnabled();
    static void SetErrorEnabled(bool enabled);

private:
    static bool accepts(VeskLogType type);
    static std::string_view orEmpty(const char* msg) { return msg ? std::string_view(msg) : std::string_view(); }
};

} // namespace Tech::Vesk::Logger
