// What the save worker writes to storage: at most one write per name and
// pass, one directory flush per directory and pass, and failed writes that
// are tried again instead of being lost.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IORetry.h"
#include "lite/persist/DataPersistManager.h"
#include "lite/persist/PersistTestSupport.h"
#include "lite/persist/PersistUtils.h"
#include "lite/persist/PropsSaveData.h"
#include "lite/persist/source/TextFilesSource.h"

namespace Tech::Vesk::Persist {
namespace {

using Logger::VeskLogType;
using Source::TextFilesSource;
using Testing::BlockingTask;
using Testing::LogCapture;
using Testing::WaitForSaves;
using Utils::PersistUtils;

const Utils::DataKey key = std::vector<std::uint8_t>{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};

// Atomic because the save worker flushes through countedFlush while the test thread resets,
// switches and reads these two.
std::atomic<int> directoryFlushes{0};
std::atomic<bool> failDirectoryFlush{false};

// Counts the call before it decides, so a failing flush is counted too. A failure follows the
// convention of fsync, -1 with the reason in errno, and EIO is what shows up as "Input/output
// error" in the logged warning.
int countedFlush(int fd) {
    ++directoryFlushes;
    if (!failDirectoryFlush) return ::fsync(fd);
    errno = EIO;
    return -1;
}

class SaveWrites : public Testing::SaveDirTest {
protected:
    // The counters are globals that outlive a test, so they are reset before the hook goes in.
    // SetDirectoryFlush hands back the function it replaces, which TearDown needs; otherwise later
    // tests in this process would go on flushing through countedFlush.
    void SetUp() override {
        SaveDirTest::SetUp();
        directoryFlushes = 0;
        failDirectoryFlush = false;
        oldFlush_ = Utils::detail::SetDirectoryFlush(&countedFlush);
    }
    void TearDown() override {
        Utils::detail::SetDirectoryFlush(oldFlush_);
        SaveDirTest::TearDown();
    }

    // Holds the worker inside a task until the gate is released, so that
    // the changes made meanwhile wait in the queue for one pass.
    static std::shared_ptr<BlockingTask> holdWorker() {
        // Until the worker is inside the gate it could still take the changes queued next and
        // write them early, hence the wait for the start. The caller must release the gate before
        // WaitForSaves, which could not finish otherwise. The check is an EXPECT because an ASSERT
        // cannot be used in a function that returns a value.
        auto gate = std::make_shared<BlockingTask>();
        DataPersistManager::Append(gate);
        EXPECT_TRUE(gate->WaitStarted());
        return gate;
    }

    // The data file writes ("(n bytes) -> file") and deletions ("X -> file") logged.
    static std::vector<std::string> fileWork(const LogCapture& capture) {
        std::vector<std::string> lines;
        for (const std::string& m : capture.messages(VeskLogType::Debug))
            if (m.find(" bytes) -> ") != std::string::npos || m.starts_with("X -> ")) lines.push_back(m);
        return lines;
    }

private:
    Utils::detail::DirectoryFlush oldFlush_ = nullptr;
};

// The 200 changes go round ten names, so two changes of one name never follow each other directly,
// yet ten file operations must be enough.
TEST_F(SaveWrites, NamesChangedInTurnAreEachWrittenOnceWithTheirLastValue) {
    PropsSaveData props(std::make_shared<TextFilesSource>(root.string(), key));
    auto gate = holdWorker();
    LogCapture capture;
    for (int round = 0; round < 20; ++round)
        for (int name = 0; name < 10; ++name) props.SetInt(fmt::format("n{}", name), round * 10 + name);
    gate->Release();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(fileWork(capture).size(), 10u);
    // The last round has number 19, so n3 must hold 19 * 10 + 3 = 193.
    for (int name = 0; name < 10; ++name)
        EXPECT_EQ(PersistUtils::ReadDataFile(root.string(), fmt::format("n{}", name), key),
                  std::to_string(190 + name));
}

struct SupersededCase {
    const char* label;
    std::function<void(TextFilesSource&)> changes;  // of "a", with "b" in between
    std::optional<std::string> fileA;               // what "a" holds at the end
    std::vector<std::string> workOnA;               // its writes and deletions, without the file name
};

// GoogleTest finds PrintTo through the namespace of its argument and shows the label where it
// would otherwise dump the bytes of the struct.
void PrintTo(const SupersededCase& c, std::ostream* os) { *os << c.label; }

class SaveWritesSuperseded : public SaveWrites, public ::testing::WithParamInterface<SupersededCase> {};

// Tasks of another name between them keep them from coalescing; the
// generation of the name still lets only the newest one touch the file.
TEST_P(SaveWritesSuperseded, OnlyTheNewestTaskOfANameTouchesItsFile) {
    const SupersededCase& c = GetParam();
    // Without a key the files hold the bare text, so text() can compare them directly and the
    // logged sizes equal the text lengths, 2 bytes for "22".
    TextFilesSource source(root.string(), std::nullopt);
    // The file exists before the worker is held, so a deletion has something to remove, and the
    // wait keeps this first write out of the captured lines.
    source.Create("a", "old");
    ASSERT_TRUE(WaitForSaves());
    auto gate = holdWorker();
    LogCapture capture;
    c.changes(source);
    gate->Release();
    ASSERT_TRUE(WaitForSaves());
    const std::string fileA = at("a");
    std::vector<std::string> workOnA;
    for (const std::string& line : fileWork(capture))
        if (line.ends_with(fileA)) workOnA.push_back(line.substr(0, line.size() - fileA.size()));
    EXPECT_EQ(workOnA, c.workOnA);
    if (c.fileA)
        EXPECT_EQ(text("a"), *c.fileA);
    else
        EXPECT_FALSE(exists("a"));
    EXPECT_EQ(text("b"), "b3");
}

INSTANTIATE_TEST_SUITE_P(Orders, SaveWritesSuperseded,
                         ::testing::Values(SupersededCase{"write_delete_write",
                                                          [](TextFilesSource& s) {
                                                              // Three tasks of "a" are queued, but only the last
                                                              // does any work: neither the "1" nor the deletion
                                                              // leaves a line.
                                                              s.Create("a", "1");
                                                              s.Create("b", "b1");
                                                              s.Delete("a");
                                                              s.Create("b", "b2");
                                                              s.Create("a", "22");
                                                              s.Create("b", "b3");
                                                          },
                                                          "22",
                                                          {"(2 bytes) -> "}},
                                           SupersededCase{"write_then_delete",
                                                          [](TextFilesSource& s) {
                                                              s.Create("a", "1");
                                                              s.Create("b", "b1");
                                                              s.Delete("a");
                                                              s.Create("b", "b3");
                                                          },
                                                          std::nullopt,
                                                          {"X -> "}},
                                           SupersededCase{"delete_then_write",
                                                          [](TextFilesSource& s) {
                                                              // The deletion is superseded as well, so "333" takes
                                                              // the place of "old" without an "X -> " line.
                                                              s.Delete("a");
                                                              s.Create("b", "b1");
                                                              s.Create("a", "333");
                                                              s.Create("b", "b3");
                                                          },
                                                          "333",
                                                          {"(3 bytes) -> "}}));

// namesPerDir[d] is the number of files created in directory d, and flushes is the total over the
// directories: {5, 3} means eight files but two flushes.
struct FlushCase {
    const char* label;
    std::vector<int> namesPerDir;
    int flushes;
};

void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.label; }

class SaveWritesFlushes : public SaveWrites, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(SaveWritesFlushes, OneDirectoryFlushPerPassForEachDirectoryWritten) {
    std::vector<std::unique_ptr<TextFilesSource>> sources;
    for (std::size_t d = 0; d < GetParam().namesPerDir.size(); ++d)
        sources.push_back(std::make_unique<TextFilesSource>(at(fmt::format("dir{}", d)), key));
    // One pass has to see the creations of all sources. With a free worker they could be spread
    // over several passes, and the flush count would depend on timing.
    auto gate = holdWorker();
    for (std::size_t d = 0; d < sources.size(); ++d)
        for (int n = 0; n < GetParam().namesPerDir[d]; ++n) sources[d]->Create(fmt::format("n{}", n), "v");
    gate->Release();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(directoryFlushes, GetParam().flushes);
    for (std::size_t d = 0; d < sources.size(); ++d)
        EXPECT_EQ(entries(fmt::format("dir{}", d)).size(), static_cast<std::size_t>(GetParam().namesPerDir[d]));
}

INSTANTIATE_TEST_SUITE_P(Dirs, SaveWritesFlushes,
                         ::testing::Values(FlushCase{"one_file", {1}, 1}, FlushCase{"five_files", {5}, 1},
                                           FlushCase{"two_dirs", {5, 3}, 2}));

// The rename has put the new value in place; only its durability is in doubt.
TEST_F(SaveWrites, AFailedDirectoryFlushAfterTheRenameIsAWarning) {
    failDirectoryFlush = true;
    PropsSaveData props(std::make_shared<TextFilesSource>(root.string(), key));
    LogCapture capture;
    props.SetInt("level", 5);
    ASSERT_TRUE(WaitForSaves());
    // This call writes on the test thread, past the worker, and still returns true. Its warning
    // names the file, while that of the worker covers a whole pass and names only the directory.
    EXPECT_TRUE(PersistUtils::WriteDataFile(root.string(), "other", "6", key));
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
    const auto warnings = capture.messages(VeskLogType::Warn);
    ASSERT_EQ(warnings.size(), 2u);
    const std::string start = std::string(PersistUtils::DirectoryFlushWarning) + " : ";
    EXPECT_TRUE(warnings[0].starts_with(start) && warnings[0].ends_with(", path=" + root.string())) << warnings[0];
    EXPECT_TRUE(warnings[1].starts_with(start) && warnings[1].ends_with(", path=" + root.string() + ", name=other"))
        << warnings[1];
    EXPECT_NE(warnings[0].find("Input/output error"), std::string::npos) << warnings[0];
    failDirectoryFlush = false;
    TextFilesSource reloaded(root.string(), key);
    EXPECT_EQ(reloaded.Get("level"), "5");
    EXPECT_EQ(reloaded.Get("other"), "6");
}

// A directory in the way makes every write of "level" fail until it goes.
struct Obstacle {
    // Static members, because Pause is installed by address and has no object to keep state in.
    // The path and removeAtFirstPause are not atomic, so they must be set before the change that
    // puts the worker to work.
    static inline std::filesystem::path path;
    static inline std::atomic<int> pauses{0};
    static inline std::atomic<bool> completedDuringPause{false};
    static inline bool removeAtFirstPause = false;

    // Runs in place of the wait between two attempts and returns without sleeping. The write is
    // still owed at that moment, so IsCompleted must be false; if it were true, a caller waiting
    // for the saves could go on too early.
    static void Pause(std::chrono::milliseconds) {
        if (DataPersistManager::IsCompleted()) completedDuringPause = true;
        if (++pauses == 1 && removeAtFirstPause) std::filesystem::remove_all(path);
    }
};

class SaveWritesFailing : public SaveWrites {
protected:
    void SetUp() override {
        SaveWrites::SetUp();
        Obstacle::path = root / "level";
        Obstacle::pauses = 0;
        Obstacle::completedDuringPause = false;
        Obstacle::removeAtFirstPause = false;
        // A file cannot be renamed over a directory, and the nested one keeps "level" from being
        // removed as an empty directory, so the obstacle holds until remove_all.
        std::filesystem::create_directories(Obstacle::path / "inside");
        oldPause_ = Utils::detail::SetRetryPause(&Obstacle::Pause);
    }
    void TearDown() override {
        Utils::detail::SetRetryPause(oldPause_);
        SaveWrites::TearDown();
    }

    // Cuts write errors to their fixed start, so that tests compare number and order without the
    // details that follow. Other errors stay whole and make the comparison fail unless a test
    // expects them.
    std::vector<std::string> saveFileErrors(const LogCapture& capture) const {
        std::vector<std::string> errors;
        for (const std::string& m : capture.messages(VeskLogType::Error))
            errors.push_back(m.starts_with("Save data file error : ") ? "Save data file error" : m);
        return errors;
    }

private:
    Utils::detail::RetryPause oldPause_ = nullptr;
};

// The first attempt fails and logs one error, the pause removes the directory, and the second
// attempt writes "5".
TEST_F(SaveWritesFailing, AFailedWriteIsTriedAgainOnTheWorkerWhileIsCompletedStaysFalse) {
    Obstacle::removeAtFirstPause = true;
    PropsSaveData props(std::make_shared<TextFilesSource>(root.string(), key));
    LogCapture capture;
    props.SetInt("level", 5);
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(Obstacle::pauses, 1);
    EXPECT_FALSE(Obstacle::completedDuringPause);
    EXPECT_EQ(saveFileErrors(capture), std::vector<std::string>{"Save data file error"});
    EXPECT_EQ(PersistUtils::ReadDataFile(root.string(), "level", key), "5");
    EXPECT_FALSE(props.Source()->IsUnwritten("level"));
}

// The memory holds the value the disk lacks: the next Set of it, even an
// equal one, writes it again.
TEST_F(SaveWritesFailing, AWriteThatFailsEveryAttemptIsWrittenAtTheNextSetOfAnEqualValue) {
    PropsSaveData props(std::make_shared<TextFilesSource>(root.string(), key));
    LogCapture capture;
    props.SetInt("level", 5);
    ASSERT_TRUE(WaitForSaves());
    // Three attempts have two pauses between them; there is none after the last.
    EXPECT_EQ(Obstacle::pauses, 2);
    EXPECT_EQ(saveFileErrors(capture),
              (std::vector<std::string>{"Save data file error", "Save data file error", "Save data file error",
                                        "Save data not written after 3 attempts, kept in memory until it is set "
                                        "again : " +
                                            at("level")}));
    EXPECT_TRUE(props.Source()->IsUnwritten("level"));
    EXPECT_EQ(props.GetInt("level"), 5);

    // With the way free again, the same 5 is written although memory already holds it, because the
    // name is still marked as unwritten.
    std::filesystem::remove_all(Obstacle::path);
    props.SetInt("level", 5);
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(PersistUtils::ReadDataFile(root.string(), "level", key), "5");
    EXPECT_FALSE(props.Source()->IsUnwritten("level"));
    LogCapture after;
    // The file now holds 5 and the mark is gone, so a third equal Set must cause no file work.
    props.SetInt("level", 5);
    ASSERT_TRUE(WaitForSaves());
    EXPECT_TRUE(fileWork(after).empty());
}

} // namespace
} // namespace Tech::Vesk::Persist
