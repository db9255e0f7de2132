#pragma once
// LogExtension: logging operations for any object whose class carries one
// of the markers ILogNone, ILogError, ILogWarn, ILog. The marker decides at
// compile time whether an operation writes; records go straight to the
// engine log, tagged with the short name of the object's dynamic type:
//   "<color=cyan>[" name "]</color> " message [" **** " exception text]
//
//   class Startup : public ILog { void Run() { LogExtension::Log(*this, "Start"); } };

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "lite/core/TypeName.h"
#include "main/log/LogMarkers.h"
#include "lite/log/VeskLogType.h"

namespace Tech::Vesk::Logger::LogExtension {

namespace detail {
/// Writes the tagged record at the engine severity of `level`.
void write(VeskLogType level, std::string_view name, std::string_view msg, const std::exception_ptr& ex);

template <class T>
constexpr void requireMarker() {
    static_assert(std::is_base_of_v<ILogNone, T>, "LogExtension needs a class marked ILogNone, ILogError, ILogWarn or ILog");
}
} // namespace detail

/// Info record; written only for ILog classes.
template <class T>
void Log(const T& self, std::string_view msg) {
    detail::requireMarker<T>();
    if constexpr (std::is_base_of_v<ILog, T>) detail::write(VeskLogType::Info, ShortTypeNameOf(self), msg, nullptr);
}

/// Warning record, with " **** " and the exception's full text when given;
/// written for ILogWarn and ILog classes.
template <class T>
void LogWarn(const T& self, std::string_view msg, const std::exception_ptr& ex = nullptr) {
    detail::requireMarker<T>();
    if constexpr (std::is_base_of_v<ILogWarn, T>) detail::write(VeskLogType::Warn, ShortTypeNameOf(self), msg, ex);
}

/// Error record, with " **** " and the exception's full text when given;
/// written for every class but ILogNone ones.
template <class T>
void LogError(const T& self, std::string_view msg, const std::exception_ptr& ex = nullptr) {
    detail::requireMarker<T>();
    if constexpr (std::is_base_of_v<ILogError, T>) detail::write(VeskLogType::Error, ShortTypeNameOf(self), msg, ex);
}

/// The exception's full text: "[ShortType] message" and its stack lines,
/// then the same for each inner exception, as in a log record's exception block.
std::string ExceptionText(const std::exception_ptr& ex);

} // namespace Tech::Vesk::Logger::LogExtension
