/*
 * Drives an Updater against a local DevServer and checks what it reports, what it requests and
 * what it leaves on disk. SetUp publishes release 1 as the package and release 2 on the server; a
 * test may then alter the server's files, calls serve, and polls through runUntilSettled until the
 * phase is Done or Failed. The server's log lines act as the record of requests, in order, with
 * the manifest first. A finished download only makes a release ready: the tests call BeginStart on
 * a new store to see which release the next start would run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DevServer.h"
#include "ReleaseFiles.h"
#include "common/EngineFixture.h"
#include "common/LogCapture.h"
#include "common/NetWait.h"
#include "main/update/Updater.h"

namespace Tech::Vesk::Update {
namespace {

namespace fs = std::filesystem;
using Cli::DevServer;
using Cli::DevServerOptions;
using Cli::Fault;
using Cli::RequestInfo;
using Logger::VeskLogType;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Testing::ReleaseContent;

// Fills the text with one character and changes every 97th byte, so that a piece put at the wrong
// offset is likely to alter the content. With salt 4, byte 0 is 'e', byte 97 is 'f', and the
// letters wrap after 'z'.
std::string bytesOf(char c, std::size_t n, int salt) {
    std::string text(n, c);
    for (std::size_t i = 0; i < n; i += 97) text[i] = static_cast<char>('a' + (i / 97 + salt) % 26);
    return text;
}

const ReleaseContent kRelease1{{"platform_config", "debug"},
                               {"dlls/android/Assembly-Update.dll.bytes", bytesOf('1', 40'000, 1)},
                               {"dlls/ios/Assembly-Update.dll.bytes", bytesOf('i', 30'000, 2)},
                               {"levels/levels.csv", "id,moves\n1,20\n"},
                               {"assetbundles/android/assets/update", bytesOf('u', 200'000, 3)}};

ReleaseContent release2() {
    // Changes both platform modules and adds one file whose name has a space, which also puts the
    // escaping of request paths to the test. For Android that makes two downloads: 60000 bytes of
    // module and 14 bytes of CSV.
    auto files = kRelease1;
    files["dlls/android/Assembly-Update.dll.bytes"] = bytesOf('2', 60'000, 4);
    files["dlls/ios/Assembly-Update.dll.bytes"] = bytesOf('j', 30'000, 5);
    files["levels/level 2.csv"] = "id,moves\n2,25\n";
    return files;
}

ReleaseContent android(ReleaseContent files) {
    // Works on its own copy, so kRelease1 stays whole. The iOS module drops out here, which is why
    // its change in release 2 counts in no total.
    std::erase_if(files, [](const auto& f) { return !BelongsToPlatform(f.first, "android"); });
    return files;
}

class UpdaterTest : public Testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The returned manifest text is what store() hands to each ReleaseStore as the packaged
        // release.
        packaged_ = Testing::PublishRelease(packagePath(), 1, kRelease1, key_);
        Testing::PublishRelease(serverRoot(), 2, release2(), key_);
    }
    void TearDown() override {
        // The server must be gone before the members are destroyed: linesMutex_ and lines_ are
        // declared after server_, so they would die first while the logger could still write to
        // them.
        if (server_) server_->Stop();
        server_.reset();
        EngineFixture::TearDown();
    }

    fs::path serverRoot() const { return folder() / "server"; }
    // Every call gives a new store over the same data folder, so a check sees what reached the
    // disk and not what the updater's own store remembers.
    ReleaseStore store() const { return ReleaseStore(dataPath().string(), "android", key_.publicKey(), packaged_); }

    /// A server of the release folder; `plan` picks the faults.
    DevServer& serve(DevServer::Plan plan = nullptr) {
        DevServerOptions options;
        options.root = serverRoot();
        server_.emplace(options);
        // The plan and the logger are set before Start, so that even the first request passes
        // through them.
        if (plan) server_->SetFaultPlan(std::move(plan));
        server_->SetLogger([this](const std::string& line) {
            std::lock_guard lock(linesMutex_);
            lines_.push_back(line);
        });
        server_->Start();
        return *server_;
    }
    std::vector<std::string> serverLines() {
        // Returns a copy made under the lock, as the logger may add lines while a test looks at
        // them.
        std::lock_guard lock(linesMutex_);
        return lines_;
    }

    // A stall is the point of only some tests: elsewhere a loaded machine
    // (a sanitizer build, a busy CI) must not pass for a stalled server.
    UpdaterSettings settings(std::string url, std::chrono::milliseconds stall = std::chrono::seconds(20)) const {
        UpdaterSettings s;
        s.serverUrl = std::move(url);
        s.stallTimeout = stall;
        // Short, so that tests that go through retries stay quick.
        s.retryPause = std::chrono::milliseconds(50);
        return s;
    }

    /// Polls once per frame until the updater is done or has failed.
    const UpdateStatus& runUntilSettled(Updater& updater) {
        // An EXPECT, so running out of frames is reported but does not end the test; callers check
        // the phase themselves. The result is a reference and not a snapshot: read it before
        // polling again.
        EXPECT_TRUE(Testing::RunFramesUntil(player(), [&] {
            const auto phase = updater.Poll().phase;
            return phase == UpdatePhase::Done || phase == UpdatePhase::Failed;
        }));
        return updater.Status();
    }

    ReleaseContent seen(const ReleaseContent& files) const {
        // Only the keys of `files` matter here: they name what to read, and the content comes from
        // the data and package folders. Comparing the result with android(files) then shows
        // whether that release is what a start would read.
        return Testing::ReadAsStart(dataPath(), packagePath(), android(files));
    }

    ::Runtime::Ed25519SigningKey key_ = ::Runtime::Ed25519SigningKey::Generate();
    std::string packaged_;
    std::optional<DevServer> server_;
    std::mutex linesMutex_;
    std::vector<std::string> lines_;
};

TEST_F(UpdaterTest, DownloadsOnlyTheChangedFilesAndTheNextStartRunsTheNewRelease) {
    serve();
    Testing::LogCapture log;
    Updater updater(store(), settings(server_->BaseUrl()));
    const UpdateStatus& status = runUntilSettled(updater);
    ASSERT_EQ(status.phase, UpdatePhase::Done) << status.text;
    EXPECT_TRUE(status.readyForNextStart);
    EXPECT_EQ(status.serverRelease, 2);
    EXPECT_EQ(status.filesTotal, 2);
    EXPECT_EQ(status.filesDone, 2);
    // The new module has 60000 bytes and "id,moves\n2,25\n" has 14. Unchanged files add nothing to
    // the total.
    EXPECT_EQ(status.bytesTotal, 60'000 + 14);
    EXPECT_EQ(status.bytesDone, status.bytesTotal);
    EXPECT_FLOAT_EQ(status.Fraction(), 1.0f);
    EXPECT_EQ(status.text, "release 2 is ready and starts next time (2 files, 60014 bytes downloaded)");
    EXPECT_EQ(serverLines().size(), 3u) << "the manifest and the two changed files of this platform";
    EXPECT_TRUE(log.Contains(VeskLogType::Info, "Update: downloaded 'levels/level 2.csv' (2 of 2 files, 60014 of 60014 bytes)"))
        << ::testing::PrintToString(log.messages());
    // Checked before BeginStart, which is the step that puts the staged files in place; the
    // download alone must not touch what runs now.
    EXPECT_EQ(seen(kRelease1), android(kRelease1)) << "the running release is left alone";

    const StartReport next = store().BeginStart();
    EXPECT_EQ(next.release, 2);
    EXPECT_EQ(seen(release2()), android(release2()));
}

TEST_F(UpdaterTest, UpToDateReleaseDownloadsNothing) {
    // SetUp has already published release 2 here, so the folder is emptied first to leave no file
    // of it behind.
    fs::remove_all(serverRoot());
    Testing::PublishRelease(serverRoot(), 1, kRelease1, key_);
    serve();
    Updater updater(store(), settings(server_->BaseUrl()));
    const UpdateStatus& status = runUntilSettled(updater);
    EXPECT_EQ(status.phase, UpdatePhase::Done);
    EXPECT_FALSE(status.readyForNextStart);
    EXPECT_EQ(status.text, "release 1 is up to date (the server has release 1)");
    EXPECT_EQ(serverLines().size(), 1u);
}

struct FaultCase {
    Fault fault;
    const char* name;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase; failures then show the name instead of raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// UpdaterTest has a plain googletest fixture as its base, so the parameter comes in through
// WithParamInterface and not TestWithParam.
class UpdaterServerFault : public UpdaterTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UpdaterServerFault, FaultyTransferIsTriedAgainAndTheReleaseStillArrivesWhole) {
    // The first request of the large file goes wrong.
    serve([](const RequestInfo& info) { return info.number == 2 ? GetParam().fault : Fault::None; });
    Updater updater(store(), settings(server_->BaseUrl(), std::chrono::milliseconds(1000)));
    const UpdateStatus& status = runUntilSettled(updater);
    ASSERT_EQ(status.phase, UpdatePhase::Done) << status.text;
    EXPECT_TRUE(status.readyForNextStart);
    const auto lines = serverLines();
    // At least four requests: the manifest, the faulty try, the repeated try and the small CSV
    // file. It is an ASSERT because the lines are indexed below.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_THAT(lines[1], HasSubstr("(fault " + std::string(Cli::FaultName(GetParam().fault)) + ")"));
    // Both faults deliver half of the 60000 bytes before they stop, so the second request asks for
    // the other 30000 and gets a partial reply, HTTP 206. A reset or a status 500 gives no such
    // promise, so those cases are not checked for it.
    if (GetParam().fault == Fault::Stall || GetParam().fault == Fault::Truncate) {
        EXPECT_THAT(lines[2], HasSubstr(" 206 30000 bytes")) << "the second try resumes where the first stopped";
    }
    EXPECT_EQ(store().BeginStart().release, 2);
    EXPECT_EQ(seen(release2()), android(release2()));
}

INSTANTIATE_TEST_SUITE_P(Faults, UpdaterServerFault,
                         ::testing::Values(FaultCase{Fault::Stall, "Stall"}, FaultCase{Fault::Reset, "Reset"},
                                           FaultCase{Fault::Truncate, "Truncate"}, FaultCase{Fault::Status500, "Status500"}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(UpdaterTest, ServerGoneFailsClearlyRetriesAndTheInstalledReleaseGoesOn) {
    // Atomic because the server's plan reads it while the test changes it.
    std::atomic<bool> down{true};
    serve([&](const RequestInfo&) { return down ? Fault::Reset : Fault::None; });
    Testing::LogCapture log;
    Updater updater(store(), settings(server_->BaseUrl()));
    const UpdateStatus& failed = runUntilSettled(updater);
    ASSERT_EQ(failed.phase, UpdatePhase::Failed);
    EXPECT_THAT(failed.text, StartsWith("the update server cannot be reached ("));
    // The text says 1 s although settings() asks for 50 ms, so do not take the number in the
    // message for the exact wait.
    EXPECT_THAT(failed.text, HasSubstr("; trying again in 1 s; release 1 goes on"));
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Update: " + failed.text));
    EXPECT_EQ(store().BeginStart().release, 1);

    // Tried again after the pause, by itself.
    down = false;
    // The same updater goes from Failed to Done with nothing but further polls; no call restarts
    // it.
    EXPECT_TRUE(Testing::RunFramesUntil(player(), [&] { return updater.Poll().phase == UpdatePhase::Done; }));
    EXPECT_TRUE(updater.Status().readyForNextStart);
}

TEST_F(UpdaterTest, NoServerAtAllIsAClearFailure) {
    serve();
    const std::string url = server_->BaseUrl();
    // Started only to get a real address, then stopped, so that nothing answers there.
    server_->Stop();
    Updater updater(store(), settings(url));
    const UpdateStatus& status = runUntilSettled(updater);
    EXPECT_EQ(status.phase, UpdatePhase::Failed);
    EXPECT_THAT(status.text, StartsWith("the update server cannot be reached ("));
    EXPECT_FALSE(store().ReadyRelease());
}

TEST_F(UpdaterTest, TamperedFileIsRefusedAndNothingIsMadeReady) {
    // Has the same 14 bytes in length as the signed file, so a size check cannot tell them apart
    // and the SHA-256 has to.
    Testing::WriteFile(serverRoot() / "levels/level 2.csv", "id,moves\n2,99\n");
    serve();
    Testing::LogCapture log;
    Updater updater(store(), settings(server_->BaseUrl()));
    const UpdateStatus& status = runUntilSettled(updater);
    ASSERT_EQ(status.phase, UpdatePhase::Failed);
    EXPECT_EQ(status.text, "the file 'levels/level 2.csv' from the server is refused: the content of 'levels/level 2.csv' "
                           "does not match its SHA-256; release 1 goes on");
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Update: the file 'levels/level 2.csv' from the server is refused: the "
                                                 "content of 'levels/level 2.csv' does not match its SHA-256 (try 1 of 3)"));
    EXPECT_FALSE(store().ReadyRelease());
    // Refused bytes must not stay in the staging folder, where a later run could take them for a
    // finished file.
    EXPECT_FALSE(fs::exists(store().StagedFile("levels/level 2.csv")));
    updater.Poll();
    EXPECT_EQ(updater.Status().phase, UpdatePhase::Failed) << "a refusal is not tried again by itself";
}

TEST_F(UpdaterTest, FileLargerThanItsEntryIsRefused) {
    // The manifest entry allows 14 bytes and the server offers 3000000. The progress must not run
    // past the total while the surplus arrives.
    Testing::WriteFile(serverRoot() / "levels/level 2.csv", bytesOf('x', 3'000'000, 9));
    serve();
    Updater updater(store(), settings(server_->BaseUrl()));
    const UpdateStatus& status = runUntilSettled(updater);
    ASSERT_EQ(status.phase, UpdatePhase::Failed);
    EXPECT_THAT(status.text, StartsWith("the file 'levels/level 2.csv' from the server is refused: "));
    EXPECT_LE(status.bytesDone, status.bytesTotal);
    EXPECT_FALSE(store().ReadyRelease());
}

TEST_F(UpdaterTest, TamperedManifestIsRefused) {
    auto text = *Testing::ReadFile(serverRoot() / "release.manifest");
    // Swaps 11 characters for 11 others, so the manifest stays well formed and only the signature
    // can reveal the change.
    text.replace(text.find("\"release\":2"), 11, "\"release\":9");
    Testing::WriteFile(serverRoot() / "release.manifest", text);
    serve();
    Updater updater(store(), settings(server_->BaseUrl()));
    const UpdateStatus& status = runUntilSettled(updater);
    ASSERT_EQ(status.phase, UpdatePhase::Failed);
    EXPECT_EQ(status.text, "the server's release is refused: the release manifest does not match its signature: it was "
                           "changed after it was signed; release 1 goes on");
    EXPECT_EQ(serverLines().size(), 1u) << "nothing is downloaded for it";
}

TEST_F(UpdaterTest, ManifestLargerThanAnyReleaseIsRefusedBeforeItIsRead) {
    // One byte over the limit, the smallest size that must be refused. The content is no manifest
    // either, so the message checked below shows that the size was judged first.
    Testing::WriteFile(serverRoot() / "release.manifest", std::string(ReleaseManifest::MaxBytes + 1, 'x'));
    serve();
    Updater updater(store(), settings(server_->BaseUrl()));
    const UpdateStatus& status = runUntilSettled(updater);
    ASSERT_EQ(status.phase, UpdatePhase::Failed);
    EXPECT_THAT(status.text, StartsWith("the server's release is refused: the release manifest is larger than 16 MiB"));
    EXPECT_FALSE(fs::exists(dataPath() / "update/server.manifest"));
}

TEST_F(UpdaterTest, PartialFileOfAnEarlierRunIsResumed) {
    const std::string code = release2().at("dlls/android/Assembly-Update.dll.bytes");
    const auto manifest = Testing::OpenRelease(*Testing::ReadFile(serverRoot() / "release.manifest"), key_.publicKey());
    const auto id = *manifest.Files().Get("dlls/android/Assembly-Update.dll.bytes")->Id;
    // Partial files are named by the entry's id in the manifest, not by path. The first 45000 of
    // 60000 bytes are the true ones, so the server should be asked for just the remaining 15000.
    Testing::WriteFile(store().PartFile(id), code.substr(0, 45'000));
    serve();
    Updater updater(store(), settings(server_->BaseUrl()));
    ASSERT_EQ(runUntilSettled(updater).phase, UpdatePhase::Done);
    const auto lines = serverLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find(" 206 15000 bytes") != std::string::npos; }))
        << ::testing::PrintToString(lines);
}

TEST_F(UpdaterTest, NoServerSetIsDoneAtOnce) {
    Updater updater(store(), UpdaterSettings{});
    // A single Poll is enough here: no server is started and no frames are run.
    EXPECT_EQ(updater.Poll().phase, UpdatePhase::Done);
    EXPECT_EQ(updater.Status().text, "no update server is set (update_server); release 1 runs");
}

} // namespace
} // namespace Tech::Vesk::Update
