/*
 * Checks how log lines travel from the Debug calls to the registered sinks, to LogCapture and to
 * the console. A LogCapture records from its construction to its destruction, so the scope of the
 * variable decides which lines it sees. The sinks and the echo switch are shared by the whole
 * process, so a test has to undo what it changes. The last two tests write from several threads at
 * once and check that no line is lost.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Debug.h"
#include "engine/LogCapture.h"

namespace EngineTests {
namespace {

using Engine::Debug;
using Engine::LogCapture;
using Engine::LogSeverity;

// Console echo is process-wide; these tests turn it off unless they test it.
class DebugLog : public ::testing::Test {
protected:
    void SetUp() override { Debug::setConsoleEcho(false); }
    // Runs after a failed ASSERT too, so the echo is back on for whatever test follows.
    void TearDown() override { Debug::setConsoleEcho(true); }
};

TEST_F(DebugLog, ConvenienceCallsCarryTheirSeverity) {
    LogCapture capture;
    Debug::Log("info");
    Debug::LogWarning("warning");
    Debug::LogError("error");
    Debug::Log(LogSeverity::Warning, "explicit");
    const auto lines = capture.lines();
    // Guards the loop below, which indexes both lists by the same i.
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::pair<LogSeverity, std::string>> expected{{LogSeverity::Info, "info"},
                                                                    {LogSeverity::Warning, "warning"},
                                                                    {LogSeverity::Error, "error"},
                                                                    {LogSeverity::Warning, "explicit"}};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].severity, expected[i].first) << i;
        EXPECT_EQ(lines[i].text, expected[i].second) << i;
    }
}

TEST_F(DebugLog, RemovedSinkIsNoLongerCalled) {
    std::vector<std::string> seen;
    // The text arrives as a view, so the sink stores a copy. The sink also refers to the local
    // vector and must be removed before that goes out of scope.
    const int token = Debug::AddSink([&](LogSeverity, std::string_view text) { seen.emplace_back(text); });
    Debug::Log("one");
    Debug::RemoveSink(token);
    Debug::Log("two");
    EXPECT_THAT(seen, ::testing::ElementsAre("one"));
    EXPECT_EQ(Debug::AddSink(nullptr), 0);
}

TEST_F(DebugLog, CaptureSearchesCountsAndClears) {
    LogCapture capture;
    Debug::LogError("disk is full");
    Debug::Log("disk is fine");
    EXPECT_TRUE(capture.Contains("disk is full"));
    EXPECT_TRUE(capture.Contains("is f"));
    EXPECT_TRUE(capture.Contains(LogSeverity::Error, "full"));
    // Severity and text must match on the same line: "fine" was logged, but as Info.
    EXPECT_FALSE(capture.Contains(LogSeverity::Error, "fine"));
    EXPECT_EQ(capture.Count("disk"), 2);
    capture.Clear();
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(capture.Contains("disk"));
}

TEST_F(DebugLog, CaptureStopsRecordingWhenItGoesAway) {
    LogCapture outer;
    {
        LogCapture inner;
        Debug::Log("both");
        EXPECT_EQ(inner.Count("both"), 1);
    }
    Debug::Log("outer only");
    // The outer capture holds "both" as well as "outer only": an inner capture does not take lines
    // away from it.
    EXPECT_EQ(outer.lines().size(), 2u);
}

TEST_F(DebugLog, ConsoleEchoShowsTheSeverityLetter) {
    Debug::setConsoleEcho(true);
    ::testing::internal::CaptureStdout();
    Debug::Log("hello");
    Debug::LogWarning("careful");
    Debug::LogError("broken");
    Debug::setConsoleEcho(false);
    // Written while stdout is still being captured, so it would show up in the text below if the
    // echo were still on.
    Debug::Log("silent");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "I/Engine: hello\nW/Engine: careful\nE/Engine: broken\n");
    EXPECT_FALSE(Debug::consoleEcho());
}

TEST_F(DebugLog, SinkMayLogAndFailingSinksDoNotStopTheOthers) {
    LogCapture capture;
    const int nested = Debug::AddSink([](LogSeverity, std::string_view text) {
        // The nested line passes through this same sink again; the comparison with "outer" is what
        // ends the recursion.
        if (text == "outer") Debug::Log("from a sink");
    });
    const int failing = Debug::AddSink([](LogSeverity, std::string_view) { throw std::runtime_error("sink"); });
    // Registered after the throwing sink, so it gets the line only if the exception does not end
    // the round.
    LogCapture later;
    Debug::Log("outer");
    EXPECT_TRUE(capture.Contains("from a sink"));
    EXPECT_TRUE(later.Contains("outer"));
    // Sinks added by hand stay registered until removed, and the throwing one would otherwise be
    // called in later tests.
    Debug::RemoveSink(nested);
    Debug::RemoveSink(failing);
}

TEST_F(DebugLog, ConcurrentWritersLoseNoLines) {
    LogCapture capture;
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // Takes t by value, because the loop changes it while the threads run.
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) Debug::Log("writer " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& w : writers) w.join();

    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);  // each writer's lines arrive whole and in its own order
    for (const auto& line : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.text.c_str(), "writer %d line %d", &t, &i), 2) << line.text;
        // Compares with the next number due from that writer and moves it on, so a lost, repeated
        // or swapped line fails. Lines of different writers may mix freely.
        ASSERT_EQ(i, next[static_cast<size_t>(t)]++);
    }
}

TEST_F(DebugLog, AddingAndRemovingSinksWhileOthersWriteIsSafe) {
    LogCapture capture;
    std::thread writer([] {
        for (int i = 0; i < 2000; ++i) Debug::Log("tick");
    });
    for (int i = 0; i < 200; ++i) {
        LogCapture shortLived;
        Debug::Log("churn");
        // Ticks from the writer may land in this capture too, so it looks for its line rather than
        // counting lines. Keep this an EXPECT: an ASSERT would return before the join, and
        // destroying a thread that can still be joined ends the process.
        EXPECT_TRUE(shortLived.Contains("churn"));
    }
    writer.join();
    EXPECT_EQ(capture.Count("tick"), 2000);
}

} // namespace
} // namespace EngineTests
