// A client killed (SIGKILL) at random points while it downloads a release
// from the development server and while it applies it, again and again: the
// start after each kill always finds one release whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "DevServer.h"
#include "ReleaseFiles.h"
#include "common/NetWait.h"
#include "engine/Player.h"
#include "lite/log/Log.h"
#include "lite/persist/DataPersistManager.h"
#include "main/update/ReleaseStore.h"
#include "main/update/Updater.h"

namespace Tech::Vesk::Update {
namespace {

namespace fs = std::filesystem;
using Testing::ReleaseContent;

constexpr int kKills = 100;

std::string filler(std::size_t n, int salt) {
    std::string text(n, '\0');
    std::minstd_rand random(static_cast<unsigned>(salt));
    for (char& c : text) c = static_cast<char>(random());
    return text;
}

const ReleaseContent kRelease1{{"platform_config", "debug"},
                               {"dlls/android/Assembly-Update.dll.bytes", filler(150'000, 1)},
                               {"assetbundles/android/assets/update", filler(250'000, 2)},
                               {"assetbundles/android/assets/font", filler(50'000, 3)},
                               {"levels/levels.csv", "id,moves\n1,20\n"}};

ReleaseContent release2() {
    auto files = kRelease1;
    files["dlls/android/Assembly-Update.dll.bytes"] = filler(160'000, 4);
    files["assetbundles/android/assets/update"] = filler(260'000, 5);
    files["levels/levels.csv"] = "id,moves\n1,25\n";
    files["levels/level2.csv"] = "id,moves\n2,30\n";
    return files;
}

// Set in the child only: it kills itself at that change of a journal.
int gKillAtChange = -1;
void killAtChange() {
    if (gKillAtChange >= 0 && gKillAtChange-- == 0) ::raise(SIGKILL);
}

// The development server in a child process, killed when this ends.
struct ServerProcess {
    explicit ServerProcess(const Cli::DevServerOptions& options) {
        int ends[2];
        if (::pipe(ends) != 0) throw std::runtime_error("no pipe for the server process");
        pid = ::fork();
        if (pid < 0) throw std::runtime_error("no server process");
        if (pid == 0) {
            // The child never returns into the test: a server that cannot
            // start closes the pipe unwritten, which the parent reports.
            ::close(ends[0]);
            try {
                Cli::DevServer server(options);
                server.Start();
                const std::string url = server.BaseUrl() + "\n";
                if (::write(ends[1], url.data(), url.size()) != static_cast<ssize_t>(url.size())) ::_exit(2);
                for (;;) ::pause();
            } catch (...) {
                ::_exit(2);
            }
        }
        ::close(ends[1]);
        char c;
        while (::read(ends[0], &c, 1) == 1 && c != '\n') baseUrl += c;
        ::close(ends[0]);
        if (baseUrl.empty()) throw std::runtime_error("the server process did not start");
    }
    ~ServerProcess() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    pid_t pid = -1;
    std::string baseUrl;
};

class UpdateKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("vesk-update-kill-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(data());
        packaged_ = Testing::PublishRelease(package(), 1, kRelease1, key_);
        Testing::PublishRelease(folder_ / "server", 2, release2(), key_);
        // The clients are forked from this process, which must then run no
        // other thread: one inside malloc or holding any lock at the fork
        // would leave the child that lock held for ever. So the server runs
        // in a process of its own, and an idle save worker left by an
        // earlier test of the program ends first.
        ASSERT_TRUE(Persist::detail::EndIdleWorker(std::chrono::seconds(20)));
        Cli::DevServerOptions options;
        options.root = folder_ / "server";
        server_.emplace(options);
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(folder_);
    }

    fs::path data() const { return folder_ / "data"; }
    fs::path package() const { return folder_ / "package"; }
    ReleaseStore store() const { return ReleaseStore(data().string(), "android", key_.publicKey(), packaged_); }

    // The client: downloads release 2, then starts as the next run does
    // (which applies it). Never returns.
    [[noreturn]] void runClient(int killAtChange) {
        // A hundred clients' lines would drown the test's own; the updater tests check them.
        Logger::Log::SetLogMask(static_cast<Logger::VeskLogType>(0));
        gKillAtChange = killAtChange;
        detail::SetJournalHook(&Update::killAtChange);
        Engine::PlayerConfig config;
        config.clock = Engine::ClockMode::Manual;
        config.echoLogToConsole = false;
        config.packagePath = package();
        config.dataPath = data();
        auto& player = Engine::Player::Start(config);
        UpdaterSettings settings;
        settings.serverUrl = server_->baseUrl;
        Updater updater(store(), settings);
        const bool settled = Testing::RunFramesUntil(player, [&] {
            const auto phase = updater.Poll().phase;
            return phase == UpdatePhase::Done || phase == UpdatePhase::Failed;
        });
        const bool ready = settled && updater.Status().readyForNextStart;
        // The next start, which shows its screen.
        auto next = store();
        next.BeginStart();
        next.MarkStarted();
        ::_exit(ready ? 0 : 3);
    }

    /// Forks a client, kills it after `delay` (none: lets it end); its exit status.
    int client(std::optional<std::chrono::microseconds> delay, int killAtChange) {
        const pid_t child = ::fork();
        if (child == 0) runClient(killAtChange);
        if (delay) {
            std::this_thread::sleep_for(*delay);
            ::kill(child, SIGKILL);
        }
        // A client that hangs is killed too, and the test fails on its status.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return status;
    }

    ::Runtime::Ed25519SigningKey key_ = ::Runtime::Ed25519SigningKey::Generate();
    fs::path folder_;
    std::string packaged_;
    std::optional<ServerProcess> server_;
};

TEST_F(UpdateKillTest, KilledAtRandomPointsOfDownloadAndApplyAlwaysLeavesAWholeReleaseThatStarts) {
    // One uninterrupted run: it updates, and tells how long a run takes.
    const auto begin = std::chrono::steady_clock::now();
    const int status = client(std::nullopt, -1);
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(store().BeginStart().release, 2);
    fs::remove_all(data());
    fs::create_directories(data());

    std::mt19937 random(18);
    int duringDownload = 0, duringApply = 0, updated = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        // Half the kills come from outside at any moment of a run, half from
        // the journal's own change points, so every step of an apply is met.
        const bool fromOutside = kill % 2 == 0;
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, runTime.count())(random));
        const int change = std::uniform_int_distribution<int>(0, 14)(random);
        const int ended = client(fromOutside ? std::optional(delay) : std::nullopt, fromOutside ? -1 : change);
        if (!WIFSIGNALED(ended)) {
            ++updated;  // it ran to its end before the kill
        } else if (fs::exists(data() / "update/journal.json")) {
            ++duringApply;
        } else {
            ++duringDownload;
        }

        // The next start: one release, whole.
        auto s = store();
        StartReport report;
        ASSERT_NO_THROW(report = s.BeginStart()) << "kill " << kill;
        ASSERT_TRUE(report.release == 1 || report.release == 2) << "kill " << kill;
        const auto files = report.release == 2 ? release2() : kRelease1;
        ASSERT_EQ(Testing::ReadAsStart(data(), package(), files), files) << "kill " << kill << ", release " << report.release;
        s.MarkStarted();
        // Updated, or release 2 rolled back (killed between its start and its
        // mark) and refused: the next kill begins from release 1 again.
        if (report.release == 2 || s.IsRefused(2)) {
            fs::remove_all(data());
            fs::create_directories(data());
        }
    }
    std::cout << "killed during download " << duringDownload << ", during apply " << duringApply << ", ran to the end "
              << updated << "\n";
    EXPECT_GT(duringDownload, 5);
    EXPECT_GT(duringApply, 5);
    RecordProperty("KilledDuringDownload", duringDownload);
    RecordProperty("KilledDuringApply", duringApply);
    RecordProperty("RanToTheEnd", updated);
}

} // namespace
} // namespace Tech::Vesk::Update
