/*
 * Checks where FileLogger puts its file, how it starts the file and what ends up in it. Each test
 * works in its own temporary directory, which is also the working directory, so relative names
 * resolve there. Records go through the shared Log facade and are read back from disk while the
 * logger still exists, which means a record must have reached the file by the time the log call
 * returns. The remaining tests cover a path that cannot be created and several threads writing at
 * once.
 */
#include "lite/log/FileLogger.h"

#include "lite/data/utils/IORetry.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/LogCapture.h"
#include "lite/log/Log.h"
#include "lite/log/RecordText.h"

namespace Tech::Vesk::Logger {
namespace {

namespace fs = std::filesystem;

// Runs each test inside a fresh temporary working directory.
class FileLoggerTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs the writable buffer of the
        // string, and the pattern holds the real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "vesk-filelogger-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The temporary path may contain symbolic links, while the working directory is reported
        // resolved. The canonical form lets the tests compare it with Filename() as plain text.
        dir_ = fs::canonical(pattern);
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The process leaves the directory before it is deleted, so the next test does not start
        // in one that is gone. The error_code overload keeps a failed clean-up from throwing.
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Binary mode returns the bytes as they are. A file that cannot be opened reads as empty text,
    // so existence has to be checked separately.
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // getline drops the newline, so this cannot show whether the last line was ended; read() is
    // used for that.
    static std::vector<std::string> lines(const fs::path& file) {
        std::vector<std::string> out;
        std::ifstream in(file, std::ios::binary);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // test goes on. Existing content is replaced.
    static void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    fs::path dir_;
    fs::path previous_;
};

// The message of a record line "lead stamp - msg ... FileLoggerTest.cpp:<line> <function>".
std::optional<std::string> messageOf(const std::string& line, std::string_view lead) {
    // The result is empty if the lead or stamp does not match, or if the location is not found, so
    // a torn line yields no message.
    auto body = TestText::BodyAfterStamp(line, lead);
    if (!body) return std::nullopt;
    return TestText::MessageBeforeLocation(*body, "FileLoggerTest.cpp");
}

// The file is created by the constructor, before any record, and is empty at that point.
TEST_F(FileLoggerTest, EmptyNameWritesOutputLogInTheWorkingDirectory) {
    auto logger = std::make_shared<FileLogger>("");
    EXPECT_EQ(logger->Filename(), (dir_ / "output.log").string());
    ASSERT_TRUE(fs::exists(dir_ / "output.log"));
    EXPECT_EQ(fs::file_size(dir_ / "output.log"), 0u);

    Log::SetAppender(logger);
    Log::Info("first");
    Log::Warn("second");
    auto written = lines(dir_ / "output.log");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(messageOf(written[0], "[INFO] "), "first") << written[0];
    EXPECT_EQ(messageOf(written[1], "[WARN] "), "second") << written[1];
    EXPECT_EQ(read(dir_ / "output.log").back(), '\n');
}

TEST_F(FileLoggerTest, TheFileAlwaysStartsEmpty) {
    // Both values of the flag must give the same result: false does not mean that old content is
    // kept.
    for (bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite);
        write(dir_ / "old.log", "left from the last run\n");
        FileLogger logger("old.log", overwrite);
        EXPECT_EQ(logger.Filename(), (dir_ / "old.log").string());
        ASSERT_TRUE(fs::exists(dir_ / "old.log"));
        EXPECT_EQ(fs::file_size(dir_ / "old.log"), 0u);
    }
}

TEST_F(FileLoggerTest, MissingParentDirectoriesAreCreated) {
    struct Case {
        std::string given;
        fs::path want;
    };
    // The cases are a relative path, an absolute one and one with dot parts, which Filename() must
    // return absolute and normalised: "./logs/../other/y.log" ends up under "other".
    const Case cases[] = {
        {"logs/deep/run.log", dir_ / "logs" / "deep" / "run.log"},
        {(dir_ / "abs" / "x.log").string(), dir_ / "abs" / "x.log"},
        {"./logs/../other/y.log", dir_ / "other" / "y.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        FileLogger logger(c.given, false);
        EXPECT_EQ(logger.Filename(), c.want.string());
        EXPECT_TRUE(fs::is_regular_file(c.want));
        // The appender is a copy of the logger above, and its record lands in the same file.
        Log::SetAppender(std::make_shared<FileLogger>(logger));
        Log::Debug("written");
        EXPECT_EQ(lines(c.want).size(), 1u);
    }
}

TEST_F(FileLoggerTest, MultiLineRecordsAndUtf8WithoutBom) {
    auto logger = std::make_shared<FileLogger>("utf8.log");
    Log::SetAppender(logger);
    Log::Info("h\xC3\xA9llo \xE2\x9C\x93");
    Log::Error("boom", std::make_exception_ptr(std::runtime_error("bad")));
    auto written = lines(dir_ / "utf8.log");
    // One line comes from Info and three from Error: the message, the location and the exception.
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0].rfind("[INFO] ", 0), 0u) << written[0]; // no byte-order mark before it
    EXPECT_NE(written[0].find(" - h\xC3\xA9llo \xE2\x9C\x93 ... "), std::string::npos) << written[0];
    EXPECT_EQ(TestText::BodyAfterStamp(written[1], "[ERROR] "), "boom") << written[1];
    EXPECT_EQ(written[2].rfind("    @FileLoggerTest.cpp:", 0), 0u) << written[2];
    EXPECT_EQ(written[3], "[runtime_error] bad");
}

TEST_F(FileLoggerTest, UnwritablePathIsReportedAndRecordsFailVisibly) {
    // A regular file stands where the parent directory should be, so the directory cannot be
    // created whatever the permissions.
    write(dir_ / "blocker", "a file, not a directory");
    // The capture has to exist before the logger is built, because the constructor reports its
    // failure through the Log facade and does not throw.
    Testing::LogCapture capture;
    // The file utilities retry; their pauses are not this test's concern.
    auto pause = Utils::detail::SetRetryPause([](std::chrono::milliseconds) {});
    auto logger = std::make_shared<FileLogger>("blocker/x.log");
    // SetRetryPause returned the earlier pause function, which is put back as soon as the
    // constructor has run, so that other tests are not affected.
    Utils::detail::SetRetryPause(pause);
    const std::string full = (dir_ / "blocker" / "x.log").string();
    EXPECT_EQ(capture.Count(VeskLogType::Error), 1);
    EXPECT_TRUE(capture.ContainsPart(VeskLogType::Error, "Create dir error"));

    // The logger is added beside the capture, not in its place. The record therefore fails in one
    // appender, which prints the reason and a stack to stdout, and still arrives in the other.
    Log::AddAppender(logger);
    testing::internal::CaptureStdout();
    Log::Info("lost");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Cannot open log file : " + full + "\nat ", 0), 0u) << out;
    EXPECT_TRUE(capture.Contains(VeskLogType::Info, "lost"));
}

TEST_F(FileLoggerTest, ConcurrentRecordsNeverInterleave) {
    constexpr int kThreads = 4;
    constexpr int kRecords = 200;
    // One logger instance serves all threads. Every line must parse as a whole record with a
    // message not seen before, and 4 * 200 = 800 of them must be found.
    Log::SetAppender(std::make_shared<FileLogger>("threads.log"));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i) Log::Info(fmt::format("t{}-{}", t, i));
        });
    for (auto& th : threads) th.join();

    std::set<std::string> seen;
    for (const auto& text : lines(dir_ / "threads.log")) {
        auto message = messageOf(text, "[INFO] ");
        ASSERT_TRUE(message) << text;
        EXPECT_TRUE(seen.insert(*message).second) << text;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kRecords));
}

} // namespace
} // namespace Tech::Vesk::Logger
