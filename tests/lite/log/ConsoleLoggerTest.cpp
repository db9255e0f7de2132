/*
 * Checks the exact text that the console appenders write to standard output. A record is sent
 * through the Log facade while stdout is captured, then cut into level tag, time stamp and
 * remainder, since the stamp changes from run to run and can only be checked by its form. The
 * appender and mask belong to the shared facade, so each test installs its own appender before it
 * logs. A last test writes from several threads and looks for torn, lost or repeated lines.
 */
#include "lite/log/ColorConsoleLogger.h"
#include "lite/log/EmptyLogger.h"
#include "lite/log/SimpleLogger.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <source_location>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lite/log/Log.h"
#include "lite/log/LoggerUtils.h"
#include "lite/log/RecordText.h"

namespace Tech::Vesk::Logger {
namespace {

constexpr size_t kStampSize = 17; // yyMMdd.HHmmss.fff

// Splits `out` into its lead, the time stamp right after it, and the rest.
struct Written {
    std::string lead, stamp, rest;
};

Written splitAtStamp(const std::string& out, size_t leadSize) {
    // Output too short to hold a stamp comes back whole as the lead, so substr is not called past
    // the end and the failed comparison shows all that was written.
    if (out.size() < leadSize + kStampSize) return {out, "", ""};
    return {out.substr(0, leadSize), out.substr(leadSize, kStampSize), out.substr(leadSize + kStampSize)};
}

std::string logThrough(std::shared_ptr<ILogAppender> appender, VeskLogType type, const char* msg,
                       const std::exception_ptr& ex, const std::source_location& loc) {
    Log::SetAppender(std::move(appender));
    // 31 is the four normal level bits, 15, plus 16, so the record of unknown level gets through
    // to the appender as well.
    Log::SetLogMask(static_cast<VeskLogType>(31));
    // The capture must start before the record and end after it; anything the appender prints in
    // between is returned.
    testing::internal::CaptureStdout();
    Log::Record(type, msg, ex, loc);
    return testing::internal::GetCapturedStdout();
}

TEST(ConsoleLoggers, PrefixAndColourPerLevel) {
    struct Case {
        VeskLogType type;
        std::string simpleLead;
        std::string colourLead;
    };
    // The colour codes enclose only the level tag and are reset before the stamp. An unknown level
    // gets no colour, so both loggers write the same text for it.
    const Case cases[] = {
        {VeskLogType::Debug, "[DEBUG] ", "\x1b[32m[DEBUG] \x1b[0m"},
        {VeskLogType::Info, "[INFO] ", "\x1b[36m[INFO] \x1b[0m"},
        {VeskLogType::Warn, "[WARN] ", "\x1b[33m[WARN] \x1b[0m"},
        {static_cast<VeskLogType>(16), "[UNKNOWN] ", "[UNKNOWN] "},
    };
    // One location is used both for the record and for the expected text, so the test does not
    // depend on its own line numbers.
    const auto loc = std::source_location::current();
    const std::string rest = " - hello ... " + LoggerUtils::FrameText(loc) + "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.simpleLead);
        for (const auto& [appender, lead] :
             {std::pair<std::shared_ptr<ILogAppender>, std::string>{std::make_shared<SimpleLogger>(), c.simpleLead},
              {std::make_shared<ColorConsoleLogger>(), c.colourLead}}) {
            Written w = splitAtStamp(logThrough(appender, c.type, "hello", nullptr, loc), lead.size());
            EXPECT_EQ(w.lead, lead);
            EXPECT_TRUE(TestText::IsTimeStamp(w.stamp)) << w.stamp;
            EXPECT_EQ(w.rest, rest);
        }
    }
}

// An error differs from the other levels in layout: the location moves from the end of the message
// line to its own line after "    @", and the exception follows with its type name.
TEST(ConsoleLoggers, ErrorRecordsCarryStackAndException) {
    const auto loc = std::source_location::current();
    const auto ex = std::make_exception_ptr(std::runtime_error("bad"));
    const std::string rest = " - boom\n    @" + LoggerUtils::FrameText(loc) + "\n[runtime_error] bad\n";

    // 8 is the length of "[ERROR] ".
    Written simple = splitAtStamp(logThrough(std::make_shared<SimpleLogger>(), VeskLogType::Error, "boom", ex, loc), 8);
    EXPECT_EQ(simple.lead, "[ERROR] ");
    EXPECT_TRUE(TestText::IsTimeStamp(simple.stamp)) << simple.stamp;
    EXPECT_EQ(simple.rest, rest);

    const std::string redLead = "\x1b[31m[ERROR] \x1b[0m";
    Written colour = splitAtStamp(
        logThrough(std::make_shared<ColorConsoleLogger>(), VeskLogType::Error, "boom", ex, loc), redLead.size());
    EXPECT_EQ(colour.lead, redLead);
    EXPECT_TRUE(TestText::IsTimeStamp(colour.stamp)) << colour.stamp;
    EXPECT_EQ(colour.rest, rest);
}

// The mask admits the record, so the silence comes from the appender itself.
TEST(ConsoleLoggers, EmptyLoggerWritesNothing) {
    const auto loc = std::source_location::current();
    EXPECT_EQ(logThrough(std::make_shared<EmptyLogger>(), VeskLogType::Error, "boom",
                         std::make_exception_ptr(std::runtime_error("bad")), loc),
              "");
}

// Records of many threads never mix inside a line: each line is one whole
// coloured record, and every record appears.
TEST(ConsoleLoggers, ConcurrentColourRecordsStayWhole) {
    constexpr int kThreads = 4;
    constexpr int kRecords = 150;
    Log::SetAppender(std::make_shared<ColorConsoleLogger>());
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    // All threads share the one appender. The text "t<thread>-<index>" is unique to each record,
    // from t0-0 to t3-149, so every record can be recognised afterwards.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i) Log::Warn(fmt::format("t{}-{}", t, i));
        });
    // The threads must be done before the capture ends, or late records would be missing from it.
    for (auto& th : threads) th.join();
    std::string out = testing::internal::GetCapturedStdout();

    std::set<std::string> seen;
    for (const auto& text : TestText::SplitLines(out)) {
        auto body = TestText::BodyAfterStamp(text, "\x1b[33m[WARN] \x1b[0m");
        ASSERT_TRUE(body) << text;
        auto message = TestText::MessageBeforeLocation(*body, "ConsoleLoggerTest.cpp");
        ASSERT_TRUE(message) << text;
        // The insert fails for a message seen before, so a record written twice is caught here; a
        // lost one shows up in the final count of 4 * 150 = 600.
        EXPECT_TRUE(seen.insert(*message).second) << text;
    }
    // This has to be an ASSERT, because back() on an empty string is undefined.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kRecords));
}

} // namespace
} // namespace Tech::Vesk::Logger
