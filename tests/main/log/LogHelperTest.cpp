/*
 * Checks the text and severity LogHelper writes, both through a named instance and through its
 * static forms. The first test runs a table of calls, each inside a fresh capture, and compares
 * the one record found with the expected severity and tagged text. The second shows that a record
 * is written even when the Log facade's mask has no bits set.
 */
#include "main/log/LogHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/Debug.h"
#include "engine/LogCapture.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Logger {
namespace {

using Engine::LogSeverity;

TEST(LogHelper, InstanceAndStaticFormsTagTheirRecords) {
    Engine::Debug::setConsoleEcho(false);
    const auto bad = std::make_exception_ptr(std::runtime_error("disk full"));
    const LogHelper helper("SingletonManager");
    struct Case {
        const char* name;
        std::function<void()> call;
        LogSeverity severity;
        std::string text;
    };
    // An exception's message follows the text after a colon and a space, so "Slow" with "disk
    // full" becomes "Slow: disk full". The last case wraps an int, which has no message to offer,
    // so the text ends right after ": ".
    const Case cases[] = {
        {"Log", [&] { helper.Log("Created"); }, LogSeverity::Info, "<color=cyan>[SingletonManager]</color> Created"},
        {"LogWarn", [&] { helper.LogWarn("Slow"); }, LogSeverity::Warning,
         "<color=cyan>[SingletonManager]</color> Slow"},
        {"LogWarn with exception", [&] { helper.LogWarn("Slow", bad); }, LogSeverity::Warning,
         "<color=cyan>[SingletonManager]</color> Slow: disk full"},
        {"LogError", [&] { helper.LogError("Failed"); }, LogSeverity::Error,
         "<color=cyan>[SingletonManager]</color> Failed"},
        {"LogError with exception", [&] { helper.LogError("Failed", bad); }, LogSeverity::Error,
         "<color=cyan>[SingletonManager]</color> Failed: disk full"},
        {"static Log", [] { LogHelper::Log("Boot", "Hello"); }, LogSeverity::Info, "<color=cyan>[Boot]</color> Hello"},
        {"static LogWarn", [&] { LogHelper::LogWarn("Boot", "Hm", bad); }, LogSeverity::Warning,
         "<color=cyan>[Boot]</color> Hm: disk full"},
        {"static LogError", [] { LogHelper::LogError("Boot", "Oops"); }, LogSeverity::Error,
         "<color=cyan>[Boot]</color> Oops"},
        {"exception without message", [&] { helper.LogError("Odd", std::make_exception_ptr(3)); }, LogSeverity::Error,
         "<color=cyan>[SingletonManager]</color> Odd: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the count of one covers this call alone.
        Engine::LogCapture capture;
        c.call();
        auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].severity, c.severity);
        EXPECT_EQ(lines[0].text, c.text);
    }
}

TEST(LogHelper, IgnoresTheFacadeMask) {
    Engine::Debug::setConsoleEcho(false);
    Log::SetLogMask(static_cast<VeskLogType>(0));
    // The capture starts after the mask is set, so the record it finds was written under the empty
    // mask.
    Engine::LogCapture capture;
    LogHelper("Quiet").Log("still written");
    EXPECT_TRUE(capture.Contains(LogSeverity::Info, "<color=cyan>[Quiet]</color> still written"));
    EXPECT_EQ(LogHelper("Quiet").Name(), "Quiet");
}

} // namespace
} // namespace Tech::Vesk::Logger
