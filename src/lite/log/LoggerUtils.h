#pragma once
// LoggerUtils: the record formatting shared by the appenders: time stamp,
// caller location, stack block and exception block.
//
// The caller location is captured at the call site of the facade
// (std::source_location); Log::Record publishes it to this thread for the
// duration of the fan-out with a CallerScope. An appender called directly,
// outside the facade, has no location: location and stack lines are then
// left out.

#include <chrono>
#include <exception>
#include <source_location>
#include <string>
#include <string_view>

#include "lite/log/VeskLogType.h"

namespace Tech::Vesk::Logger {

/// Static helpers that build log record texts.
class LoggerUtils {
public:
    /// Indent of the blocks of a full record (empty).
    static constexpr std::string_view logIndent = "";
    /// Lead of every location or stack line inside a block.
    static constexpr std::string_view TrackIndent = "    @";
    /// Line separator of multi-line records on this platform.
    static constexpr std::string_view LineSeparator = "\n";

    /// Makes `loc` the caller location of the records formatted on this
    /// thread while the scope lives; nested scopes restore the outer one.
    class CallerScope {
    public:
        explicit CallerScope(const std::source_location& loc);
        ~CallerScope();
        CallerScope(const CallerScope&) = delete;
        CallerScope& operator=(const CallerScope&) = delete;

    private:
        const std::source_location* previous_;
    };

    /// The record text: optional time stamp and " - ", the message (carriage
    /// returns dropped when it spans lines), the caller location (for Error
    /// the stack block) when `hasLocation`, then the exception block when
    /// `ex` is not null.
    static std::string FormatLog(VeskLogType type, std::string_view msg, const std::exception_ptr& ex,
                                 bool hasTime, bool hasLocation);

    /// Appends the caller's frame text; nothing when there is no caller.
    static void AppendLocation(std::string& text);

    /// Appends the caller's stack block: a line break, `indent`, TrackIndent
    /// and the frame text per frame. With call-site capture the block is the
    /// single caller frame; nothing when there is no caller.
    static void AppendStackTrace(std::string& text, std::string_view indent);

    /// Appends the exception block of `ex` and of each inner exception: per
    /// exception a line break, `indent`, "[ShortType]", the message, then its
    /// stack lines. The chain stops at null or at an exception already shown.
    static void AppendException(std::string& text, const std::exception_ptr& ex, std::string_view indent);

    /// Appends the stack lines of one exception's stack text (one frame per
    /// line): each trimmed, a leading "at " removed, after a line break,
    /// `indent` and TrackIndent. From the second line on it stops at the first
    /// frame of the runtime library (a line containing " System.", or a frame
    /// whose function lies in namespace std). Blank lines are skipped.
    static void AppendStackText(std::string& text, std::string_view stackText, std::string_view indent);

    /// `when` in local time as "yyMMdd.HHmmss.fff".
    static std::string TimeStamp(std::chrono::system_clock::time_point when);

    /// The frame text of a call site: "<file base name>:<line> <function>".
    static std::string FrameText(const std::source_location& loc);

    /// The plain level prefix ("[INFO] "; "[UNKNOWN] " for other values).
    static std::string_view LevelPrefix(VeskLogType type);
};

} // namespace Tech::Vesk::Logger
