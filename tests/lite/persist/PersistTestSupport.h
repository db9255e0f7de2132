#pragma once
// Shared helpers of the persistence tests: a fresh save directory per test,
// raw file access that bypasses the code under test, waiting for the save
// queue, and tasks that record or hold up the worker.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/LogCapture.h"
#include "lite/data/utils/IORetry.h"
#include "lite/log/Log.h"
#include "lite/persist/DataPersistManager.h"
#include "lite/persist/IPersistTask.h"

namespace Tech::Vesk::Testing {

/// Waits until the save queue has carried out everything (at most 20 s).
inline bool WaitForSaves() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Persist::DataPersistManager::IsCompleted()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// Leaves the save queue as the test found it: no pause, everything carried
/// out, and no worker thread (not even an idle one).
inline void EndSaves() {
    Persist::DataPersistManager::Restart();
    EXPECT_TRUE(WaitForSaves());
    EXPECT_TRUE(Persist::detail::EndIdleWorker(std::chrono::seconds(20)));
}

/// A persistence test: it leaves the save queue as it found it, and logs
/// every level while it runs (the assertions read the debug lines of file
/// writes) into a capture of its own until the test makes another, never
/// into an appender that an earlier test left behind.
class PersistTest : public ::testing::Test {
public:
    void SetUp() override {
        Logger::Log::SetLogMask(Logger::Log::LOG_TYPE_ALL);
        Logger::Log::SetDebugEnabled(true);
    }
    void TearDown() override {
        EndSaves();
        Logger::Log::SetLogMask(mask_);
        Logger::Log::SetDebugEnabled(debug_);
    }

private:
    Logger::VeskLogType mask_ = Logger::Log::LogMask();
    bool debug_ = Logger::Log::DebugEnabled();
    LogCapture quiet_;
};

/// A fresh temporary directory per test; IOUtils retries do not sleep.
class SaveDirTest : public PersistTest {
public:
    void SetUp() override {
        PersistTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-persist-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        oldPause_ = Utils::detail::SetRetryPause([](std::chrono::milliseconds) {});
    }

    void TearDown() override {
        PersistTest::TearDown();
        Utils::detail::SetRetryPause(oldPause_);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    /// The absolute name of `relative` inside the test directory.
    std::string at(const std::string& relative) const { return (root / relative).string(); }

    /// Writes raw bytes to `relative` (directories created).
    std::string put(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
        const auto path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::string put(const std::string& relative, std::string_view text) const {
        return put(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    /// The raw bytes of `relative`.
    std::vector<std::uint8_t> bytes(const std::string& relative) const {
        std::ifstream in(root / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    /// The raw bytes of `relative` as text.
    std::string text(const std::string& relative) const {
        const std::vector<std::uint8_t> b = bytes(relative);
        return {b.begin(), b.end()};
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(root / relative); }

    /// Names of the entries directly in `relative` (the root by default), sorted.
    std::vector<std::string> entries(const std::string& relative = "") const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(root / relative))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path root;

private:
    Utils::detail::RetryPause oldPause_ = nullptr;
};

/// What recording tasks have run, in order (shared by the tasks of a test).
class RunLog {
public:
    void Add(std::string entry) {
        std::lock_guard guard(lock_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const {
        std::lock_guard guard(lock_);
        return entries_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> entries_;
};

/// Records "<name>:<payload>" when it runs; throws `failure` instead when set.
class RecordingTask : public Persist::IPersistTask {
public:
    RecordingTask(RunLog& log, std::string name, std::string payload, std::string failure = "")
        : log_(log), name_(std::move(name)), payload_(std::move(payload)), failure_(std::move(failure)) {}
    std::string Name() const override { return name_; }
    void Execute() override {
        if (!failure_.empty()) throw std::runtime_error(failure_);
        log_.Add(name_ + ":" + payload_);
    }

private:
    RunLog& log_;
    std::string name_, payload_, failure_;
};

/// Holds the worker inside Execute until Release is called.
class BlockingTask : public Persist::IPersistTask {
public:
    explicit BlockingTask(std::string name = "gate") : name_(std::move(name)), released_(release_.get_future()) {}
    std::string Name() const override { return name_; }
    void Execute() override {
        started_.set_value();
        released_.wait();
    }
    /// Waits until the worker has entered Execute (at most 20 s).
    bool WaitStarted() { return startedFuture_.wait_for(std::chrono::seconds(20)) == std::future_status::ready; }
    void Release() { release_.set_value(); }

private:
    std::string name_;
    std::promise<void> started_;
    std::future<void> startedFuture_ = started_.get_future();
    std::promise<void> release_;
    std::shared_future<void> released_;
};

} // namespace Tech::Vesk::Testing
