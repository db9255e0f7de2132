/*
 * Builds the text of a log record from its message, the call site published for this thread and
 * the exception it reports. FormatLog drives the work in a fixed order (time, message, location,
 * exception), and the Append helpers extend the same string instead of returning pieces. The call
 * site comes from a thread-local pointer that CallerScope sets and restores, so location text
 * appears only while a scope lives on the formatting thread.
 */
#include "lite/log/LoggerUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "lite/core/Exception.h"

namespace Tech::Vesk::Logger {

namespace {

// Borrowed pointer to the location given to the innermost CallerScope, null when no scope is
// active. A record formatted on another thread does not see it.
thread_local const std::source_location* currentCaller = nullptr;

std::string_view trim(std::string_view s) {
    constexpr std::string_view blanks = " \t\r\n";
    auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = s.find_last_not_of(blanks);
    // Both positions are inclusive, hence the + 1: for " ab " first is 1 and last is 2, so two
    // characters remain.
    return s.substr(first, last - first + 1);
}

std::string_view withoutAt(std::string_view frame) {
    if (frame.starts_with("at ")) frame.remove_prefix(3);
    return frame;
}

// A frame of the C++ standard library, the counterpart of the managed
// runtime's "System." frames: its function (possibly after a return type)
// lies in namespace std. Template arguments and parameters are not looked at.
bool isStdFrame(std::string_view frame) {
    // Cutting at the first '(' or '<' turns "void Foo(std::string)" into "void Foo", which does
    // not match, while "void std::sort<int*>" becomes "void std::sort" and does. With neither
    // character the whole frame is tested.
    std::string_view head = frame.substr(0, frame.find_first_of("(<"));
    return head.starts_with("std::") || head.find(" std::") != std::string_view::npos;
}

// Passes each line, without its '\n', to `f` until `f` returns false. Empty text still gives one
// call with an empty line, and "a\n" gives "a" and then an empty line.
template <class F>
void forEachLine(std::string_view text, F&& f) {
    size_t start = 0;
    while (true) {
        auto end = text.find('\n', start);
        if (!f(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start))) return;
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

void appendLine(std::string& text, std::string_view indent, std::string_view line) {
    text += LoggerUtils::LineSeparator;
    text += indent;
    text += line;
}

} // namespace

LoggerUtils::CallerScope::CallerScope(const std::source_location& loc) : previous_(currentCaller) {
    // Only the address is kept, so `loc` must outlive the scope. Log::Record passes its own
    // by-value parameter, which does.
    currentCaller = &loc;
}

// Restoring the saved pointer, not null, lets an appender log a nested record without losing the
// outer record's location. Scopes must therefore end in reverse order on the thread that opened
// them.
LoggerUtils::CallerScope::~CallerScope() { currentCaller = previous_; }

std::string LoggerUtils::FormatLog(VeskLogType type, std::string_view msg, const std::exception_ptr& ex,
                                   bool hasTime, bool hasLocation) {
    std::string text;
    bool multiLine = msg.find('\n') != std::string_view::npos;
    if (hasTime) {
        text += TimeStamp(std::chrono::system_clock::now());
        text += " - ";
    }
    if (multiLine) {
        // "a\r\nb" comes out as "a\nb"; a message without '\n' takes the other branch and keeps
        // its '\r'.
        for (char c : msg) {
            if (c == '\r') continue;
            if (c == '\n') text += LineSeparator;
            else text += c;
        }
    } else {
        text += msg;
    }
    if (hasLocation) {
        if (type == VeskLogType::Error) {
            // Checks for a caller itself, so Error needs no test here. The branch below tests
            // first, because it would otherwise write a lead with no location after it.
            AppendStackTrace(text, logIndent);
        } else if (currentCaller) {
            if (multiLine) {
                text += LineSeparator;
                text += TrackIndent;
            } else {
                text += " ... ";
            }
            AppendLocation(text);
        }
    }
    if (ex) AppendException(text, ex, logIndent);
    return text;
}

void LoggerUtils::AppendLocation(std::string& text) {
    if (currentCaller) text += FrameText(*currentCaller);
}

void LoggerUtils::AppendStackTrace(std::string& text, std::string_view indent) {
    if (!currentCaller) return;
    text += LineSeparator;
    text += indent;
    text += TrackIndent;
    text += FrameText(*currentCaller);
}

void LoggerUtils::AppendException(std::string& text, const std::exception_ptr& ex, std::string_view indent) {
    // Every exception already shown ends the chain, so an exception that
    // nests itself, or a longer cycle, is printed once and never loops.
    std::vector<std::exception_ptr> shown;
    for (std::exception_ptr current = ex; current; ) {
        // Equality of exception_ptr means the same exception object, so two separate exceptions
        // with equal type and message are both printed.
        if (std::find(shown.begin(), shown.end(), current) != shown.end()) break;
        shown.push_back(current);
        ExceptionInfo info = DescribeException(current);
        text += LineSeparator;
        text += indent;
        text += '[';
        text += info.shortTypeName;
        text += ']';
        // A one-line message shares the line of the type name; for "a\nb" both lines go below it,
        // each with the indent.
        if (info.message.find('\n') == std::string::npos) {
            text += ' ';
            text += info.message;
        } else {
            forEachLine(info.message, [&](std::string_view line) {
                appendLine(text, indent, line);
                return true;
            });
        }
        AppendStackText(text, info.stackText, indent);
        current = info.inner;
    }
}

void LoggerUtils::AppendStackText(std::string& text, std::string_view stackText, std::string_view indent) {
    bool first = true;
    forEachLine(stackText, [&](std::string_view raw) {
        std::string_view line = trim(raw);
        if (line.empty()) return true;
        std::string_view frame = withoutAt(line);
        // " System." is sought in the line before "at " is removed, since that space makes "at
        // System.X" match. `first` is cleared only by a printed frame, so leading blank lines do
        // not use up the exemption and a trace starting inside the library still shows its first
        // frame.
        if (!first && (line.find(" System.") != std::string_view::npos || isStdFrame(frame))) return false;
        first = false;
        text += LineSeparator;
        text += indent;
        text += TrackIndent;
        text += frame;
        return true;
    });
}

std::string LoggerUtils::TimeStamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // Rounding down keeps the remainder within 0 to 999 ms even for times before the epoch, where
    // truncation would make it negative.
    auto seconds = floor<std::chrono::seconds>(when);
    auto millis = duration_cast<milliseconds>(when - seconds).count();
    std::time_t t = system_clock::to_time_t(seconds);
    std::tm local{};
    // Fills the caller's buffer instead of a shared static one, so threads can format time stamps
    // at once.
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0: 124 gives "24" and 2 gives "03".
    return fmt::format("{:02}{:02}{:02}.{:02}{:02}{:02}.{:03}", local.tm_year % 100, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
}

std::string LoggerUtils::FrameText(const std::source_location& loc) {
    std::string_view file = loc.file_name();
    // Accepts both separator styles; a name without one is kept whole.
    auto slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    return fmt::format("{}:{} {}", file, loc.line(), loc.function_name());
}

std::string_view LoggerUtils::LevelPrefix(VeskLogType type) {
    // Matches whole values, not bits, so a combined set such as Info | Warn (6) falls through to
    // the unknown prefix.
    switch (type) {
    case VeskLogType::Debug: return "[DEBUG] ";
    case VeskLogType::Info: return "[INFO] ";
    case VeskLogType::Warn: return "[WARN] ";
    case VeskLogType::Error: return "[ERROR] ";
    }
    return "[UNKNOWN] ";
}

} // namespace Tech::Vesk::Logger
