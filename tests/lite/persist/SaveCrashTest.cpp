// A child process saves without pause and is killed with SIGKILL at random
// moments; after every kill each data file must decode and hold a value
// that was written for its name. VESK_SAVE_CRASH_KILLS sets the number of
// kills (scripts/save-crash-soak.sh runs long soaks).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "common/LogCapture.h"
#include "lite/log/Log.h"
#include "lite/persist/DataPersistManager.h"
#include "lite/persist/PersistTestSupport.h"
#include "lite/persist/PersistUtils.h"
#include "lite/persist/PropsSaveData.h"
#include "lite/persist/source/TextFilesSource.h"

namespace Tech::Vesk::Persist {
namespace {

using Logger::Log;
using Logger::VeskLogType;

constexpr int NameCount = 8;
const Utils::DataKey key = std::vector<std::uint8_t>{7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2};

std::string nameOf(int i) { return "slot" + std::to_string(i); }

// Values say which name they were written for; strings also carry their
// own length, so a torn or mixed value cannot pass.
std::string stringValue(int name, std::uint32_t n) {
    return fmt::format("{}|{}|", nameOf(name), n) + std::string(n % 3000, static_cast<char>('a' + n % 26));
}
std::int32_t intValue(int name, std::uint32_t n) { return static_cast<std::int32_t>((n % (1u << 26)) * NameCount + name); }

bool isWrittenValue(int name, const std::string& value) {
    if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos)
        return std::stoll(value) % NameCount == name;
    const std::string prefix = nameOf(name) + "|";
    if (value.rfind(prefix, 0) != 0) return false;
    const std::size_t bar = value.find('|', prefix.size());
    if (bar == std::string::npos) return false;
    const std::uint32_t n = static_cast<std::uint32_t>(std::stoul(value.substr(prefix.size(), bar - prefix.size())));
    return value == stringValue(name, n);
}

[[noreturn]] void runStorm(const std::string& dir, std::uint32_t seed) {
    Log::SetLogMask(VeskLogType::Error);
    Log::SetDebugEnabled(false);
    PropsSaveData props(std::make_shared<Source::TextFilesSource>(dir, key));
    std::mt19937 rng(seed);
    for (std::uint32_t n = seed;; ++n) {
        const int name = static_cast<int>(rng() % NameCount);
        const std::uint32_t op = rng() % 10;
        if (op < 4)
            props.SetInt(nameOf(name), intValue(name, n));
        else if (op < 8)
            props.SetString(nameOf(name), stringValue(name, n));
        else
            props.Delete(nameOf(name));
        // Enough changes to keep the worker writing, few enough not to pile up.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

int killCount() {
    const char* text = std::getenv("VESK_SAVE_CRASH_KILLS");
    return text ? std::atoi(text) : 40;
}

bool looksLikeWriteLeftover(const std::string& name) {
    return name.size() > 5 && name.front() == '.' && name.ends_with(".tmp");
}

class SaveCrash : public Testing::SaveDirTest {};

TEST_F(SaveCrash, EveryDataFileDecodesAfterAKillDuringSaves) {
    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::string dir = at("save");
    // A child has only the forking thread: it must not inherit an idle
    // worker that it would take to exist.
    ASSERT_TRUE(detail::EndIdleWorker(std::chrono::seconds(20)));
    int checkedFiles = 0;
    for (int kill = 0; kill < killCount(); ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) runStorm(dir, rng());
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + rng() % 50));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the storm ended by itself, status " << status;

        Testing::LogCapture capture;
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (looksLikeWriteLeftover(name)) continue;
            const int index = name.starts_with("slot") ? std::atoi(name.c_str() + 4) : -1;
            ASSERT_TRUE(index >= 0 && index < NameCount && name == nameOf(index)) << "unexpected file " << name;
            const std::optional<std::string> value = Utils::PersistUtils::ReadDataFile(dir, name, key);
            ASSERT_TRUE(value.has_value()) << "kill " << kill << ": " << name << " does not decode";
            ASSERT_TRUE(isWrittenValue(index, *value)) << "kill " << kill << ": " << name << " holds " << *value;
            ++checkedFiles;
        }
        ASSERT_EQ(capture.Count(VeskLogType::Error), 0);
    }
    EXPECT_GT(checkedFiles, 0) << "no save ever reached the disk";

    // A fresh source loads the names and nothing that an interrupted write
    // left, and removes those leftovers: their processes have ended.
    Testing::LogCapture capture;
    Source::TextFilesSource source(dir, key);
    for (const std::string& name : source.Keys()) EXPECT_TRUE(name.starts_with("slot")) << name;
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_FALSE(looksLikeWriteLeftover(entry.path().filename().string())) << entry.path();
}

} // namespace
} // namespace Tech::Vesk::Persist
