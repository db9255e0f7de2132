#pragma once
// The engine's log output. Any thread may write to it: one lock serialises
// the console echo and the sinks, so lines never interleave.

#include <functional>
#include <string_view>

namespace Engine {

/// Severity of one engine log line.
enum class LogSeverity { Info, Warning, Error };

/// The letter the console shows for `severity`: "I", "W" or "E".
std::string_view SeverityLetter(LogSeverity severity);

/// Static facade over the engine log.
class Debug {
public:
    /// Receives every line; called under the log lock, on the writer's thread.
    using Sink = std::function<void(LogSeverity, std::string_view)>;

    /// Writes `text` to the console echo (when on) and to every sink.
    static void Log(LogSeverity severity, std::string_view text);
    static void Log(std::string_view text) { Log(LogSeverity::Info, text); }
    static void LogWarning(std::string_view text) { Log(LogSeverity::Warning, text); }
    static void LogError(std::string_view text) { Log(LogSeverity::Error, text); }

    /// Adds a sink; returns the token that removes it. An empty sink is
    /// ignored and gets the token 0.
    static int AddSink(Sink sink);
    /// Removes a sink; once this returns, the sink is not running and will
    /// not be called again (unless it is the caller itself). Unknown tokens
    /// are ignored.
    static void RemoveSink(int token);

    /// Console echo to stdout as "I/Engine: text" (default on).
    static void setConsoleEcho(bool on);
    static bool consoleEcho();
};

} // namespace Engine
