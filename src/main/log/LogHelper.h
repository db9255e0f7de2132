#pragma once
// LogHelper: a named logger of the bootstrap. It writes straight to the
// engine log, past the facade and its mask:
//   "<color=cyan>[" name "]</color> " message [": " exception message]

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace Tech::Vesk::Logger {

/// A logger that tags every record with its name.
class LogHelper {
public:
    explicit LogHelper(std::string name) : name_(std::move(name)) {}

    /// The tag of this logger's records.
    const std::string& Name() const { return name_; }

    /// Writes `msg` at info severity.
    void Log(std::string_view msg) const { Log(name_, msg); }
    /// Writes `msg` at warning severity, with ": " and the message of `e` when given.
    void LogWarn(std::string_view msg, const std::exception_ptr& e = nullptr) const { LogWarn(name_, msg, e); }
    /// Writes `msg` at error severity, with ": " and the message of `e` when given.
    void LogError(std::string_view msg, const std::exception_ptr& e = nullptr) const { LogError(name_, msg, e); }

    /// The same, tagged with `name`.
    static void Log(std::string_view name, std::string_view msg);
    static void LogWarn(std::string_view name, std::string_view msg, const std::exception_ptr& e = nullptr);
    static void LogError(std::string_view name, std::string_view msg, const std::exception_ptr& e = nullptr);

    /// "<color=cyan>[" + name + "]</color> " + msg.
    static std::string TaggedText(std::string_view name, std::string_view msg);

private:
    std::string name_;
};

} // namespace Tech::Vesk::Logger
