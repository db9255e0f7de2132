#include "lite/persist/DataPersistManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/LogCapture.h"
#include "lite/core/FacadeContext.h"
#include "lite/core/TimeUtils.h"
#include "lite/persist/PersistTestSupport.h"
#include "lite/persist/source/TextFileDeleteTask.h"
#include "lite/persist/source/TextFilesSource.h"

namespace Tech::Vesk::Persist {
namespace {

using Logger::VeskLogType;
using Testing::BlockingTask;
using Testing::LogCapture;
using Testing::RecordingTask;
using Testing::RunLog;
using Testing::WaitForSaves;

std::shared_ptr<RecordingTask> task(RunLog& log, const std::string& name, const std::string& payload) {
    return std::make_shared<RecordingTask>(log, name, payload);
}

// A task whose Name() throws; records "?:<payload>", or throws `failure`.
class NamelessTask : public IPersistTask {
public:
    NamelessTask(RunLog& log, std::string payload, std::string failure = "")
        : log_(log), payload_(std::move(payload)), failure_(std::move(failure)) {}
    std::string Name() const override { throw std::runtime_error("no name"); }
    void Execute() override {
        if (!failure_.empty()) throw std::runtime_error(failure_);
        log_.Add("?:" + payload_);
    }

private:
    RunLog& log_;
    std::string payload_, failure_;
};

// Records the thread it ran on.
class ThreadTask : public IPersistTask {
public:
    std::string Name() const override { return "thread"; }
    void Execute() override { ranOn = std::this_thread::get_id(); }
    std::thread::id ranOn;
};

struct CoalesceCase {
    std::string queued;              // tasks as "<name><payload>", e.g. "A1"
    std::vector<std::string> ran;    // what runs, as "<name>:<payload>"
};

void PrintTo(const CoalesceCase& c, std::ostream* os) { *os << c.queued; }

class SaveQueue : public Testing::PersistTest {};
class SaveQueuePause : public Testing::PersistTest {};
class SaveQueueCoalescing : public Testing::PersistTest, public ::testing::WithParamInterface<CoalesceCase> {};

// Tasks queued during a pause are drained by one worker after Restart, so
// the whole queue is coalesced as it stands.
TEST_P(SaveQueueCoalescing, RunsOnlyTheLastOfNeighbouringTasksOfOneName) {
    RunLog log;
    DataPersistManager::Pause(60000);
    for (std::size_t i = 0; i + 1 < GetParam().queued.size(); i += 2)
        DataPersistManager::Append(
            task(log, GetParam().queued.substr(i, 1), GetParam().queued.substr(i + 1, 1)));
    EXPECT_FALSE(DataPersistManager::Runing());
    DataPersistManager::Restart();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), GetParam().ran);
}

INSTANTIATE_TEST_SUITE_P(Orders, SaveQueueCoalescing,
                         ::testing::Values(CoalesceCase{"A1A2B1A3", {"A:2", "B:1", "A:3"}},
                                           CoalesceCase{"A1B1A2", {"A:1", "B:1", "A:2"}},
                                           CoalesceCase{"A1A2A3", {"A:3"}},
                                           CoalesceCase{"a1A2", {"a:1", "A:2"}},
                                           CoalesceCase{"A1B1B2C1C2C3A2", {"A:1", "B:2", "C:3", "A:2"}}));

struct LateCase {
    std::string queued;            // behind the gate before it runs, as "<name><payload>"
    std::string appended;          // while it runs
    std::vector<std::string> ran;  // what runs after it
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.queued << "+" << c.appended; }

class SaveQueueLateTasks : public Testing::PersistTest, public ::testing::WithParamInterface<LateCase> {};

// Tasks queued before the worker takes them and tasks appended while it
// runs the ones before coalesce as if each were taken at its own turn.
TEST_P(SaveQueueLateTasks, CoalesceWithTheTasksQueuedBeforeThem) {
    RunLog log;
    const auto append = [&](const std::string& tasks) {
        for (std::size_t i = 0; i + 1 < tasks.size(); i += 2)
            DataPersistManager::Append(task(log, tasks.substr(i, 1), tasks.substr(i + 1, 1)));
    };
    auto gate = std::make_shared<BlockingTask>();
    DataPersistManager::Pause(60000);
    DataPersistManager::Append(gate);
    append(GetParam().queued);
    DataPersistManager::Restart();
    ASSERT_TRUE(gate->WaitStarted());
    append(GetParam().appended);
    gate->Release();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), GetParam().ran);
}

INSTANTIATE_TEST_SUITE_P(Orders, SaveQueueLateTasks,
                         ::testing::Values(LateCase{"A1", "A2", {"A:2"}}, LateCase{"A1A2", "A3B1", {"A:3", "B:1"}},
                                           LateCase{"A1C1", "A2", {"A:1", "C:1", "A:2"}},
                                           LateCase{"A1B1", "B2A2", {"A:1", "B:2", "A:2"}}));

TEST_F(SaveQueue, HundredWritesOfOneNameWhileTheWorkerIsBusyRunOnce) {
    RunLog log;
    auto gate = std::make_shared<BlockingTask>();
    DataPersistManager::Append(gate);
    ASSERT_TRUE(gate->WaitStarted());
    for (int i = 0; i < 100; ++i) DataPersistManager::Append(task(log, "level", std::to_string(i)));
    gate->Release();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"level:99"});
}

TEST_F(SaveQueue, FirstTakesTheCoalescedHeadAndNullWhenEmpty) {
    RunLog log;
    DataPersistManager::Pause(60000);
    DataPersistManager::Append(task(log, "A", "1"));
    DataPersistManager::Append(task(log, "A", "2"));
    DataPersistManager::Append(task(log, "B", "1"));
    const std::shared_ptr<IPersistTask> first = DataPersistManager::First();
    ASSERT_NE(first, nullptr);
    first->Execute();
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"A:2"});
    EXPECT_EQ(DataPersistManager::First()->Name(), "B");
    EXPECT_EQ(DataPersistManager::First(), nullptr);
}

TEST_F(SaveQueue, AFailingTaskIsLoggedAndTheNextOnesStillRun) {
    LogCapture capture;
    RunLog log;
    DataPersistManager::Pause(60000);
    DataPersistManager::Append(std::make_shared<RecordingTask>(log, "A", "1", "disk full"));
    DataPersistManager::Append(task(log, "B", "1"));
    DataPersistManager::Append(task(log, "C", "1"));
    DataPersistManager::Restart();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"B:1", "C:1"}));
    const auto records = capture.records();
    const auto error = std::find_if(records.begin(), records.end(),
                                    [](const auto& r) { return r.type == VeskLogType::Error; });
    ASSERT_NE(error, records.end());
    EXPECT_EQ(error->message, "Save data error, name=A, message=disk full");
    EXPECT_EQ(error->exceptionMessage, "disk full");
    EXPECT_EQ(capture.Count(VeskLogType::Error), 1);
}

// Name() is code of others: its failure is logged, and the task runs on
// without coalescing, since nothing can be known to share its name.
TEST_F(SaveQueue, ATaskWhoseNameThrowsIsLoggedAndTheQueueGoesOn) {
    LogCapture capture;
    RunLog log;
    DataPersistManager::Pause(60000);
    DataPersistManager::Append(task(log, "A", "1"));
    DataPersistManager::Append(std::make_shared<NamelessTask>(log, "x"));
    DataPersistManager::Append(task(log, "A", "2"));
    DataPersistManager::Append(std::make_shared<NamelessTask>(log, "y", "disk full"));
    DataPersistManager::Append(task(log, "B", "1"));
    DataPersistManager::Restart();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"A:1", "?:x", "A:2", "B:1"}));
    EXPECT_EQ(capture.messages(VeskLogType::Error),
              (std::vector<std::string>{"Save data task name error, message=no name",
                                        "Save data task name error, message=no name",
                                        "Save data error, name=, message=disk full"}));
}

// A waiting task followed by one of its name would be dropped unrun: it is
// released at once, so a name changed again and again holds one task. Only
// the tail is compared, so the order of other names stays as queued.
TEST_F(SaveQueuePause, AWaitingTaskOfTheSameNameIsReplacedAtOnce) {
    RunLog log;
    DataPersistManager::Pause(60000);
    auto a1 = task(log, "A", "1");
    std::weak_ptr<RecordingTask> a1Left = a1;
    DataPersistManager::Append(std::move(a1));
    auto a2 = task(log, "A", "2");
    std::weak_ptr<RecordingTask> a2Left = a2;
    DataPersistManager::Append(std::move(a2));
    EXPECT_TRUE(a1Left.expired());
    DataPersistManager::Append(task(log, "B", "1"));
    DataPersistManager::Append(task(log, "A", "3"));
    EXPECT_FALSE(a2Left.expired());
    DataPersistManager::Restart();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"A:2", "B:1", "A:3"}));
}

// Handing work to a parked worker sets a flag: the next burst starts no
// thread, right after the last one and after a quiet time within the
// worker's parked time (in ms).
class SaveQueueNextBurst : public Testing::PersistTest, public ::testing::WithParamInterface<int> {};

TEST_P(SaveQueueNextBurst, RunsOnTheParkedWorker) {
    auto first = std::make_shared<ThreadTask>();
    DataPersistManager::Append(first);
    ASSERT_TRUE(WaitForSaves());
    EXPECT_FALSE(DataPersistManager::Runing());
    EXPECT_TRUE(DataPersistManager::IsCompleted());
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
    auto second = std::make_shared<ThreadTask>();
    DataPersistManager::Append(second);
    EXPECT_TRUE(DataPersistManager::Runing());
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(first->ranOn, second->ranOn);
}

INSTANTIATE_TEST_SUITE_P(QuietTimes, SaveQueueNextBurst,
                         ::testing::Values(0, static_cast<int>(DataPersistManager::ParkedAlertMS) / 4));

// A quiet game keeps no save thread waking up: the parked worker ends.
TEST_F(SaveQueue, AParkedWorkerEndsItsThreadAfterItsParkedTime) {
    EXPECT_FALSE(detail::WorkerThreadExists());
    DataPersistManager::Append(std::make_shared<ThreadTask>());
    ASSERT_TRUE(WaitForSaves());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DataPersistManager::ParkedAlertMS) +
                          std::chrono::seconds(10);
    while (detail::WorkerThreadExists() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(detail::WorkerThreadExists());
}

TEST_F(SaveQueue, IsCompletedFollowsTheWorker) {
    RunLog log;
    EXPECT_TRUE(DataPersistManager::IsCompleted());
    auto gate = std::make_shared<BlockingTask>();
    DataPersistManager::Append(gate);
    EXPECT_FALSE(DataPersistManager::IsCompleted());
    EXPECT_TRUE(DataPersistManager::Runing());
    ASSERT_TRUE(gate->WaitStarted());
    // The queue is empty now, but the worker is still writing.
    EXPECT_FALSE(DataPersistManager::IsCompleted());
    gate->Release();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_FALSE(DataPersistManager::Runing());
    // A new Append after the worker ended starts a new one.
    DataPersistManager::Append(task(log, "A", "1"));
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"A:1"});
}

TEST_F(SaveQueue, NullTaskIsIgnored) {
    DataPersistManager::Append(nullptr);
    EXPECT_FALSE(DataPersistManager::Runing());
    EXPECT_TRUE(DataPersistManager::IsCompleted());
}

TEST_F(SaveQueuePause, TasksWaitUntilRestart) {
    LogCapture capture;
    RunLog log;
    const std::int64_t before = Utils::TimeUtils::GetMSTimeStamp();
    DataPersistManager::Pause(5000);
    EXPECT_GE(DataPersistManager::PauseTime(), before + 5000);
    DataPersistManager::Append(task(log, "A", "1"));
    EXPECT_FALSE(DataPersistManager::Runing());
    EXPECT_FALSE(DataPersistManager::IsCompleted());
    DataPersistManager::Restart();
    EXPECT_EQ(DataPersistManager::PauseTime(), 0);
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"A:1"});
    EXPECT_EQ(capture.messages(VeskLogType::Info),
              (std::vector<std::string>{"DataPersistManager into pause state",
                                        "DataPersistManager exit from pause state"}));
}

TEST_F(SaveQueuePause, RestartWithoutAPauseDoesNothing) {
    LogCapture capture;
    DataPersistManager::Restart();
    EXPECT_EQ(capture.Count(), 0);
    EXPECT_EQ(DataPersistManager::PauseTime(), 0);
}

TEST_F(SaveQueuePause, AnAppendAfterTheWindowStartsTheWorkerAndClearsThePause) {
    RunLog log;
    DataPersistManager::Pause();
    DataPersistManager::Append(task(log, "A", "1"));
    EXPECT_FALSE(DataPersistManager::Runing());
    // Move the clock past the 10 s window instead of waiting for it.
    const std::int64_t offset = Utils::TimeUtils::TIME_MS_OFFSET();
    Utils::TimeUtils::AdjustMSTime(Utils::TimeUtils::GetMSTimeStamp() + 10001);
    DataPersistManager::Append(task(log, "B", "1"));
    Utils::TimeUtils::TIME_MS_OFFSET(offset);
    EXPECT_EQ(DataPersistManager::PauseTime(), 0);
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"A:1", "B:1"}));
}

// A pause holds back a waiting worker as it holds back a new one.
TEST_F(SaveQueuePause, AnIdleWorkerLeavesTasksAppendedDuringAPause) {
    RunLog log;
    DataPersistManager::Append(task(log, "warm", "1"));
    ASSERT_TRUE(WaitForSaves());
    DataPersistManager::Pause(60000);
    DataPersistManager::Append(task(log, "A", "1"));
    // Time for the idle worker to look for work several times over.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"warm:1"});
    EXPECT_FALSE(DataPersistManager::Runing());
    EXPECT_FALSE(DataPersistManager::IsCompleted());
    DataPersistManager::Restart();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"warm:1", "A:1"}));
}

TEST_F(SaveQueuePause, ARunningWorkerDrainsTasksAppendedDuringAPause) {
    RunLog log;
    auto gate = std::make_shared<BlockingTask>();
    DataPersistManager::Append(gate);
    ASSERT_TRUE(gate->WaitStarted());
    DataPersistManager::Pause(60000);
    DataPersistManager::Append(task(log, "A", "1"));
    gate->Release();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"A:1"});
    EXPECT_GT(DataPersistManager::PauseTime(), 0);
}

class DeleteTask : public Testing::SaveDirTest {};

TEST_F(DeleteTask, DeletesTheFileAndLogsTheDebugLine) {
    Source::TextFilesSource source(root.string(), std::nullopt);
    put("old", "x");
    LogCapture capture;
    Source::TextFileDeleteTask(source, "old").Execute();
    EXPECT_FALSE(exists("old"));
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"X -> " + at("old")});
}

TEST_F(DeleteTask, AMissingFileDoesNothingAndLogsNothing) {
    Source::TextFilesSource source(root.string(), std::nullopt);
    LogCapture capture;
    Source::TextFileDeleteTask(source, "missing").Execute();
    EXPECT_EQ(capture.Count(), 0);
}

// What a test leaves in the queue must not reach the next one.
TEST(SaveQueueReset, DropsWaitingTasksAndThePauseAndWaitsForTheRunningTask) {
    RunLog log;
    auto gate = std::make_shared<BlockingTask>();
    DataPersistManager::Append(gate);
    ASSERT_TRUE(gate->WaitStarted());
    DataPersistManager::Append(task(log, "A", "1"));
    DataPersistManager::Pause(60000);
    std::thread releaser([&] {
        // The reset clears the pause together with the waiting tasks.
        while (DataPersistManager::PauseTime() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gate->Release();
    });
    FacadeContexts::ResetAll();  // returns once the worker has gone
    releaser.join();
    EXPECT_FALSE(DataPersistManager::Runing());
    EXPECT_EQ(DataPersistManager::PauseTime(), 0);
    EXPECT_TRUE(DataPersistManager::IsCompleted());
    EXPECT_TRUE(log.Entries().empty()) << "the waiting task was dropped";
    DataPersistManager::Append(task(log, "B", "1"));
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"B:1"}));
}

} // namespace
} // namespace Tech::Vesk::Persist
