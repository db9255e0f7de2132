/*
 * Checks the exact line four log appenders write to the engine log for one record: its text, its
 * severity, and that it is the only one. Most cases go through expectLine, which sends the record
 * through the static Log facade by way of logThrough, captures what reaches the engine log and
 * compares it with an Expected. Appender and mask live in the facade, not in the fixture, so
 * logThrough sets both on each call. One test skips the facade and calls an appender directly.
 */
#include "client/log/AndroidLogAppender.h"
#include "client/log/EngineLogAppender.h"
#include "client/log/IOSLogAppender.h"
#include "client/log/SimpleConsoleLogger.h"

#include <gtest/gtest.h>

#include "lite/log/RecordText.h"

#include <functional>
#include <memory>
#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/LogCapture.h"
#include "lite/log/Log.h"
#include "lite/log/LoggerUtils.h"

namespace Tech::Vesk::Logger {
namespace {

using Engine::LogSeverity;

// The search goes on after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

std::exception_ptr nested() { return TestText::NestedException(); }

struct Expected {
    LogSeverity severity;
    std::string text; // "{frame}" stands for the caller's frame text
};

// Logs one record through the facade into `appender` and returns the engine
// log lines it produced.
std::vector<Engine::LogCapture::Line> logThrough(std::shared_ptr<ILogAppender> appender, VeskLogType type,
                                                 const std::string& msg, const std::exception_ptr& ex,
                                                 const std::source_location& loc) {
    Engine::LogCapture capture;
    Log::SetAppender(std::move(appender));
    // 31 is 1+2+4+8+16, so the mask holds the bit of kUnknown (16) and both bits of the mixed
    // value 3.
    Log::SetLogMask(static_cast<VeskLogType>(31));
    Log::Record(type, msg, ex, loc);
    return capture.lines();
}

class EngineAppenders : public testing::Test {
protected:
    void SetUp() override { Engine::Debug::setConsoleEcho(false); }

    void expectLine(std::shared_ptr<ILogAppender> appender, VeskLogType type, const std::string& msg,
                    const std::exception_ptr& ex, const Expected& want) {
        // Taken once and used for both the record and the expected text, so the result does not
        // depend on the path or number of this line.
        const auto loc = std::source_location::current();
        auto lines = logThrough(std::move(appender), type, msg, ex, loc);
        // Keeps lines[0] from being read when nothing was logged. A failure leaves only this
        // helper, so a loop in the caller goes on with its next case.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].severity, want.severity);
        EXPECT_EQ(lines[0].text, replaceAll(want.text, "{frame}", LoggerUtils::FrameText(loc)));
    }
};

const VeskLogType kUnknown = static_cast<VeskLogType>(16);

TEST_F(EngineAppenders, EngineAppenderRichPrefixLocationAndSeverity) {
    struct Case {
        VeskLogType type;
        Expected want;
    };
    // Debug and Info share one engine severity, so only the tag tells them apart. Error puts the
    // frame on a line of its own; the others append it after " ... ".
    const Case cases[] = {
        {VeskLogType::Debug, {LogSeverity::Info, "<color=lime>[DEBUG]</color> hello ... {frame}"}},
        {VeskLogType::Info, {LogSeverity::Info, "<color=cyan>[INFO]</color> hello ... {frame}"}},
        {VeskLogType::Warn, {LogSeverity::Warning, "<color=yellow>[WARN]</color> hello ... {frame}"}},
        {VeskLogType::Error, {LogSeverity::Error, "<color=red>[ERROR]</color> hello\n    @{frame}"}},
        {kUnknown, {LogSeverity::Info, "<color=white>[UNKNOWN]</color> hello ... {frame}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want.text);
        expectLine(std::make_shared<EngineLogAppender>(), c.type, "hello", nullptr, c.want);
    }
}

TEST_F(EngineAppenders, EngineAppenderMultiLineAndException) {
    // The CR LF comes out as a plain newline, and a message of several lines moves the frame to
    // its own line even at Info level.
    expectLine(std::make_shared<EngineLogAppender>(), VeskLogType::Info, "a\r\nb", nullptr,
               {LogSeverity::Info, "<color=cyan>[INFO]</color> a\nb\n    @{frame}"});
    // The nested exceptions follow the frame, outermost first, one line for each.
    expectLine(std::make_shared<EngineLogAppender>(), VeskLogType::Error, "boom", nested(),
               {LogSeverity::Error,
                "<color=red>[ERROR]</color> boom\n    @{frame}\n[runtime_error] outer\n[out_of_range] inner"});
}

TEST_F(EngineAppenders, EngineAppenderCalledDirectlyHasNoLocation) {
    Engine::LogCapture capture;
    EngineLogAppender().Record(VeskLogType::Warn, "direct", nullptr);
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "<color=yellow>[WARN]</color> direct");
}

TEST_F(EngineAppenders, PlatformAppendersPrefixMessageAndSeverity) {
    struct Case {
        const char* name;
        VeskLogType type;
        std::string msg;
        std::exception_ptr ex;
        Expected want;
    };
    const auto bad = std::make_exception_ptr(std::runtime_error("bad"));
    // Shorter tags get a second space, so tagged messages start in the same column. The exception
    // is written at Error level only. A type that is not exactly one known level, such as 3 or 16,
    // loses its message and is logged as an error with its number.
    const Case cases[] = {
        {"debug", VeskLogType::Debug, "hello", nullptr, {LogSeverity::Info, "[DEBUG] hello"}},
        {"info", VeskLogType::Info, "hello", nullptr, {LogSeverity::Info, "[INFO]  hello"}},
        {"warn", VeskLogType::Warn, "hello", nullptr, {LogSeverity::Warning, "[WARN]  hello"}},
        {"error", VeskLogType::Error, "hello", nullptr, {LogSeverity::Error, "[ERROR] hello"}},
        {"empty message", VeskLogType::Info, "", nullptr, {LogSeverity::Info, "[INFO]  "}},
        {"message kept as is", VeskLogType::Info, "a\r\nb", nullptr, {LogSeverity::Info, "[INFO]  a\r\nb"}},
        {"error with exception", VeskLogType::Error, "boom", bad, {LogSeverity::Error, "[ERROR] boom\n\t[runtime_error] bad"}},
        {"nested exception", VeskLogType::Error, "boom", nested(),
         {LogSeverity::Error, "[ERROR] boom\n\t[runtime_error] outer\n\t[out_of_range] inner"}},
        {"exception only on errors", VeskLogType::Warn, "careful", bad, {LogSeverity::Warning, "[WARN]  careful"}},
        {"unknown level", kUnknown, "hello", bad, {LogSeverity::Error, "Unknown log type : 16"}},
        {"mixed bits", static_cast<VeskLogType>(3), "hello", nullptr, {LogSeverity::Error, "Unknown log type : 3"}},
    };
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<ILogAppender>()>>> appenders = {
        {"AndroidLogAppender", [] { return std::make_shared<AndroidLogAppender>(); }},
        {"IOSLogAppender", [] { return std::make_shared<IOSLogAppender>(); }},
        {"SimpleConsoleLogger", [] { return std::make_shared<SimpleConsoleLogger>(); }},
    };
    for (const auto& [appenderName, make] : appenders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(appenderName) + ": " + c.name);
            expectLine(make(), c.type, c.msg, c.ex, c.want);
        }
    }
}

} // namespace
} // namespace Tech::Vesk::Logger
