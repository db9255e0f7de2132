/*
 * Checks the Log facade, which filters records by a level mask, turns the message into text and
 * hands it to a list of appenders in order. The small appenders defined here write to a journal or
 * run a given function, which makes order, duplicates and failures visible. Other tests read back
 * what LogCapture received. Mask, flags and appender list are shared by the whole process, so a
 * test sets what it depends on, and the first one expects the facade in its initial state.
 */
#include "lite/log/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/core/Exception.h"
#include "lite/log/LoggerUtils.h"
#include "lite/log/RecordText.h"
#include "lite/log/SimpleLogger.h"

namespace Tech::Vesk::Logger {
namespace {

using Testing::LogCapture;

// Appends its tag to a shared journal for every record it receives.
struct TaggingAppender : ILogAppender {
    TaggingAppender(std::string t, std::vector<std::string>& j) : tag(std::move(t)), journal(j) {}
    void Record(VeskLogType, std::string_view msg, const std::exception_ptr&) override {
        journal.push_back(tag + ":" + std::string(msg));
    }
    std::string tag;
    // A reference, so that several appenders can write to one list and the test sees the order
    // across them.
    std::vector<std::string>& journal;
};

// Runs the given function for each record. It need not throw: one test uses it to change the
// appender list in the middle of a record.
struct ThrowingAppender : ILogAppender {
    explicit ThrowingAppender(std::function<void()> f) : fail(std::move(f)) {}
    void Record(VeskLogType, std::string_view, const std::exception_ptr&) override { fail(); }
    std::function<void()> fail;
};

// Counts how often its text form is built.
struct CountedText {
    // A pointer, because ToString is const and copies of the object must still add to the same
    // counter.
    int* calls;
    std::string ToString() const {
        ++*calls;
        return "counted";
    }
};

struct Named {
    std::string ToString() const { return "named thing"; }
};

void logAllLevels() {
    Log::Debug("d");
    Log::Info("i");
    Log::Warn("w");
    Log::Error("e");
}

TEST(LogFacade, StartsWithOneSimpleLoggerAndEverythingEnabled) {
    auto appenders = Log::Appenders();
    ASSERT_EQ(appenders.size(), 1u);
    // The cast gives null if the appender is of another type, so this checks the kind of the
    // default appender.
    EXPECT_NE(std::dynamic_pointer_cast<SimpleLogger>(appenders[0]), nullptr);
    EXPECT_EQ(Log::LogMask(), Log::LOG_TYPE_ALL);
    // The levels are single bits: Debug 1, Info 2, Warn 4 and Error 8, which sum to 15. Without
    // Debug that leaves 14.
    EXPECT_EQ(static_cast<int>(Log::LogMask()), 15);
    EXPECT_EQ(static_cast<int>(Log::LOG_TYPE_NO_DEBUG), 14);
    EXPECT_TRUE(Log::DebugEnabled());
    EXPECT_TRUE(Log::InfoEnabled());
    EXPECT_TRUE(Log::WarnEnabled());
    EXPECT_TRUE(Log::ErrorEnabled());

    testing::internal::CaptureStdout();
    Log::Info("to the console");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("[INFO] ", 0), 0u) << out;
    EXPECT_NE(out.find(" - to the console ... LogFacadeTest.cpp:"), std::string::npos) << out;
}

// Setting the mask does two things: it filters the records and resets the four flags to match.
// Mask 5 is 1 + 4, so only Debug and Warn are enabled and written.
TEST(LogFacade, MaskSelectsLevelsAndSetsTheFlags) {
    struct Case {
        int mask;
        bool debug, info, warn, error;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {15, true, true, true, true, {"[DEBUG] d", "[INFO] i", "[WARN] w", "[ERROR] e"}},
        {14, false, true, true, true, {"[INFO] i", "[WARN] w", "[ERROR] e"}},
        {8, false, false, false, true, {"[ERROR] e"}},
        {5, true, false, true, false, {"[DEBUG] d", "[WARN] w"}},
        {0, false, false, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        LogCapture capture;
        Log::SetLogMask(static_cast<VeskLogType>(c.mask));
        EXPECT_EQ(static_cast<int>(Log::LogMask()), c.mask);
        EXPECT_EQ(Log::DebugEnabled(), c.debug);
        EXPECT_EQ(Log::InfoEnabled(), c.info);
        EXPECT_EQ(Log::WarnEnabled(), c.warn);
        EXPECT_EQ(Log::ErrorEnabled(), c.error);
        logAllLevels();
        EXPECT_EQ(capture.formatted(), c.written);
    }
}

// The flags can also be set alone, and then they neither change the mask nor stop a record: all
// four still arrive. They only tell a caller whether building a message is worthwhile.
TEST(LogFacade, FlagsAreAdvisoryOnly) {
    LogCapture capture;
    Log::SetDebugEnabled(false);
    Log::SetErrorEnabled(false);
    EXPECT_FALSE(Log::DebugEnabled());
    EXPECT_FALSE(Log::ErrorEnabled());
    EXPECT_TRUE(Log::InfoEnabled());
    EXPECT_TRUE(Log::WarnEnabled());
    EXPECT_EQ(Log::LogMask(), Log::LOG_TYPE_ALL);
    logAllLevels();
    EXPECT_EQ(capture.Count(), 4);
    EXPECT_TRUE(capture.Contains(VeskLogType::Debug, "d"));
    EXPECT_TRUE(capture.Contains(VeskLogType::Error, "e"));
}

TEST(LogFacade, SetAppenderReplacesEveryAppender) {
    std::vector<std::string> journal;
    auto a = std::make_shared<TaggingAppender>("a", journal);
    auto b = std::make_shared<TaggingAppender>("b", journal);
    // Added first so that the test can show it being removed by SetAppender, together with
    // whatever was installed before.
    Log::AddAppender(b);
    Log::SetAppender(a);
    Log::Info("x");
    EXPECT_EQ(journal, (std::vector<std::string>{"a:x"}));
    auto appenders = Log::Appenders();
    ASSERT_EQ(appenders.size(), 1u);
    EXPECT_EQ(appenders[0], a);
}

// The list is not a set: an appender added twice gets each record twice, at both of its places.
TEST(LogFacade, AddAppenderKeepsOrderAndDuplicates) {
    std::vector<std::string> journal;
    auto a = std::make_shared<TaggingAppender>("a", journal);
    auto b = std::make_shared<TaggingAppender>("b", journal);
    Log::SetAppender(a);
    Log::AddAppender(b);
    Log::AddAppender(a);
    Log::Warn("x");
    EXPECT_EQ(journal, (std::vector<std::string>{"a:x", "b:x", "a:x"}));
}

// Null pointers are accepted and keep their place, so the list has three entries, but a record
// passes over them without an error.
TEST(LogFacade, NoneAppendersAreSkipped) {
    std::vector<std::string> journal;
    Log::SetAppender(nullptr);
    Log::AddAppender(std::make_shared<TaggingAppender>("a", journal));
    Log::AddAppender(nullptr);
    Log::Error("x");
    EXPECT_EQ(journal, (std::vector<std::string>{"a:x"}));
    EXPECT_EQ(Log::Appenders().size(), 3u);
}

TEST(LogFacade, AppenderAddedDuringARecordStillReceivesIt) {
    std::vector<std::string> journal;
    auto late = std::make_shared<TaggingAppender>("late", journal);
    bool added = false;
    // The function runs while a record is being delivered and calls back into the facade. That
    // must not block, and the new appender must get the current record, so the list cannot be a
    // copy taken at the start. The added flag keeps it from being added again.
    Log::SetAppender(std::make_shared<ThrowingAppender>([&] {
        if (!added) {
            added = true;
            Log::AddAppender(late);
        }
    }));
    Log::Info("x");
    EXPECT_EQ(journal, (std::vector<std::string>{"late:x"}));
}

// A failing appender affects neither the caller nor the appenders after it. Its error goes to
// stdout as a message line followed by the stack.
TEST(LogFacade, FailingAppenderIsPrintedAndTheOthersStillReceive) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string messageLine;
        bool hasStack;
    };
    // Only the framework exception carries a stack. For the others the stack line is empty, and a
    // thrown int has no message either, so its output is just two newlines.
    const Case cases[] = {
        {"framework exception", [] { throw VeskException("appender broke"); }, "appender broke", true},
        {"std exception", [] { throw std::runtime_error("disk full"); }, "disk full", false},
        {"non-std exception", [] { throw 7; }, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        Log::SetAppender(std::make_shared<ThrowingAppender>(c.fail));
        Log::AddAppender(std::make_shared<TaggingAppender>("next", journal));
        testing::internal::CaptureStdout();
        Log::Error("record");
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(journal, (std::vector<std::string>{"next:record"}));
        auto printed = TestText::SplitLines(out);
        // Checked with ASSERT because the lines below index the first two entries.
        ASSERT_GE(printed.size(), 2u) << out;
        EXPECT_EQ(printed[0], c.messageLine);
        if (c.hasStack) {
            EXPECT_EQ(printed[1].rfind("at ", 0), 0u) << out;
        } else {
            EXPECT_EQ(out, c.messageLine + "\n\n");
        }
    }
}

// Objects supply their text through ToString, numbers are formatted, and a null text counts as
// empty instead of failing. In the captured form " | " precedes the exception, so a null message
// with an exception reads "[ERROR]  | bad".
TEST(LogFacade, MessagesOfAnyValueUseTheirTextForm) {
    LogCapture capture;
    const char* none = nullptr;
    auto ex = std::make_exception_ptr(std::runtime_error("bad"));
    Log::Info(Named{});
    Log::Debug(42);
    Log::Warn(1.5);
    Log::Info(none);
    Log::Error(Named{}, ex);
    Log::Record(VeskLogType::Warn, std::string("as string"));
    Log::Error(none, ex);
    EXPECT_EQ(capture.formatted(), (std::vector<std::string>{"[INFO] named thing", "[DEBUG] 42", "[WARN] 1.5",
                                                             "[INFO] ", "[ERROR] named thing | bad",
                                                             "[WARN] as string", "[ERROR]  | bad"}));
}

// The mask is tested before ToString is called, so a dropped record costs no formatting. The
// counter stays at 0 for both ways of logging at Debug and reaches 1 only with the Info record.
TEST(LogFacade, MaskedRecordsAreDroppedBeforeTheirTextIsBuilt) {
    LogCapture capture;
    int calls = 0;
    Log::SetLogMask(Log::LOG_TYPE_NO_DEBUG);
    Log::Debug(CountedText{&calls});
    Log::Record(VeskLogType::Debug, CountedText{&calls});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(capture.Count(), 0);
    Log::Info(CountedText{&calls});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(capture.Contains(VeskLogType::Info, "counted"));
}

// Level 16 shares no bit with the default mask 15, so it is dropped. Mask 31 includes the bit, and
// the record then arrives under the name UNKNOWN.
TEST(LogFacade, LevelsOutsideTheMaskBitsNeverReachAppenders) {
    LogCapture capture;
    Log::Record(static_cast<VeskLogType>(16), "odd");
    EXPECT_EQ(capture.Count(), 0);
    Log::SetLogMask(static_cast<VeskLogType>(31));
    Log::Record(static_cast<VeskLogType>(16), "odd");
    EXPECT_EQ(capture.formatted(), (std::vector<std::string>{"[UNKNOWN] odd"}));
}

// The location must be that of the caller and not of a line inside the facade, for text, numbers,
// objects and the general Record form alike.
TEST(LogFacade, CallerLocationIsTheCallSiteOfEveryForm) {
    LogCapture capture;
    const std::string function = std::source_location::current().function_name();
    // Each __LINE__ stands on the same line as the call it belongs to. Moving the call to a line
    // of its own would make the expected number wrong, hence the formatter is switched off here.
    std::vector<int> lines;
    // clang-format off
    lines.push_back(__LINE__); Log::Info("literal");
    lines.push_back(__LINE__); Log::Debug(std::string("string"));
    lines.push_back(__LINE__); Log::Warn(12);
    lines.push_back(__LINE__); Log::Error(Named{}, nullptr);
    lines.push_back(__LINE__); Log::Record(VeskLogType::Info, "record");
    // clang-format on
    auto records = capture.records();
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(records.size(), lines.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].location, "LogFacadeTest.cpp:" + std::to_string(lines[i]) + " " + function);
}

// Record of an appender has no parameter for the location; the facade supplies it separately
// around the call. A direct call therefore leaves it empty and does not show that of an earlier
// record.
TEST(LogFacade, AppendersCalledOutsideTheFacadeHaveNoLocation) {
    LogCapture capture;
    Log::Appenders()[0]->Record(VeskLogType::Info, "direct", nullptr);
    auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "direct");
    EXPECT_EQ(records[0].location, "");
}

} // namespace
} // namespace Tech::Vesk::Logger
