/*
 * Drives a ReleaseStore through whole update cycles on real folders: one for the data, one for the
 * package it falls back to. A test stages the changed files and marks the release ready, a later
 * BeginStart applies it and puts it on trial, and MarkStarted ends the trial; a start that finds a
 * trial still open rolls the release back. The tests build a new store wherever a new run of the
 * program is meant, so what passes from one run to the next goes through the data folder. The last
 * tests cut the journal short at one change after another and check that the next start finds a
 * whole release.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ReleaseFiles.h"
#include "common/LogCapture.h"
#include "main/update/ReleaseStore.h"

namespace Tech::Vesk::Update {
namespace {

namespace fs = std::filesystem;
using Logger::VeskLogType;
using Testing::ReleaseContent;

// Five files, of which android sees four. The later releases are built from this one, so an edit
// here shifts the counts and log lines expected below.
const ReleaseContent kRelease1{{"platform_config", "debug"},
                               {"dlls/android/Assembly-Update.dll.bytes", "code of release 1"},
                               {"dlls/ios/Assembly-Update.dll.bytes", "ios code of release 1"},
                               {"levels/levels.csv", "id,moves\n1,20\n"},
                               {"levels/old.csv", "id\n9\n"}};

// For android this differs from release 1 in two files, the changed dll and the added new.csv; the
// ios dll must not be counted.
ReleaseContent release2() {
    auto files = kRelease1;
    files["dlls/android/Assembly-Update.dll.bytes"] = "code of release 2, a little longer";
    files["dlls/ios/Assembly-Update.dll.bytes"] = "ios code of release 2";
    files["levels/new.csv"] = "id\n10\n";
    return files;
}

// Built on release 2, not on release 1: it changes levels.csv and drops new.csv, so going from 2
// to 3 needs a removal as well as a replacement.
ReleaseContent release3() {
    auto files = release2();
    files["levels/levels.csv"] = "id,moves\n1,30\n";
    files.erase("levels/new.csv");
    return files;
}

// The files of the android platform only, as a start there reads them.
ReleaseContent android(ReleaseContent files) {
    std::erase_if(files, [](const auto& f) { return !BelongsToPlatform(f.first, "android"); });
    return files;
}

class ReleaseStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test programs running side by side out of each
        // other's folders. What an earlier run with the same id left behind is removed before use.
        folder_ = fs::temp_directory_path() / ("vesk-release-store-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(data());
        // The returned manifest text is what store() hands over as the package's release, so the
        // package must be published before the first store is made.
        packaged_ = Testing::PublishRelease(package(), 1, kRelease1, key_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path data() const { return folder_ / "data"; }
    fs::path package() const { return folder_ / "package"; }
    // Gives a new store on each call, which stands for a new run of the program. Keep one in a
    // variable where BeginStart and MarkStarted belong to the same run.
    ReleaseStore store() const { return ReleaseStore(data().string(), "android", key_.publicKey(), packaged_); }

    /// Stages `files` as release `release` in the data folder and marks it ready.
    ReleaseManifest stage(int release, const ReleaseContent& files, bool markReady = true) {
        // Compares with what is installed at this moment, so staging release 3 over release 2
        // writes other files than staging it over the package would. With markReady false the
        // files are staged but not marked, for tests that expect MarkReady to fail.
        auto s = store();
        const auto manifest = Testing::OpenRelease(Testing::SignRelease(release, files, key_), key_.publicKey());
        for (const auto& res : CompareReleases(s.InstalledFiles(), manifest.FilesFor("android")).Changed)
            Testing::WriteFile(s.StagedFile(*res->Name), files.at(*res->Name));
        if (markReady) {
            // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in
            // a function that returns one.
            EXPECT_TRUE(s.MarkReady(manifest));
        }
        return manifest;
    }
    /// What a start reads for every file of `files` (and the android ones only).
    ReleaseContent seen(const ReleaseContent& files) const {
        // Looks at the files named in `files` and no others. A leftover in the data folder goes
        // unnoticed here, which is why tests of removal also check that the file does not exist.
        return Testing::ReadAsStart(data(), package(), android(files));
    }

    ::Runtime::Ed25519SigningKey key_ = ::Runtime::Ed25519SigningKey::Generate();
    fs::path folder_;
    std::string packaged_;
};

TEST_F(ReleaseStoreTest, FreshDataFolderRunsThePackagesRelease) {
    auto s = store();
    const StartReport report = s.BeginStart();
    EXPECT_EQ(report.release, 1);
    EXPECT_FALSE(report.applied || report.recovered || report.onTrial || report.rolledBack);
    EXPECT_TRUE(s.InstalledFromPackage());
    EXPECT_EQ(s.InstalledFiles().Count(), 4) << "the other platform's files are not this one's";
}

TEST_F(ReleaseStoreTest, PackageWithoutManifestIsReleaseZero) {
    // Passes nullopt in place of the package's manifest text; the store then counts as release 0
    // with no files instead of failing.
    ReleaseStore s(data().string(), "android", key_.publicKey(), std::nullopt);
    EXPECT_EQ(s.BeginStart().release, 0);
    EXPECT_FALSE(s.InstalledManifest());
    EXPECT_EQ(s.InstalledFiles().Count(), 0);
}

TEST_F(ReleaseStoreTest, ReadyReleaseIsAppliedByTheNextStartAndOnTrialUntilMarkedStarted) {
    stage(2, release2());
    auto s = store();
    Testing::LogCapture log;
    const StartReport report = s.BeginStart();
    EXPECT_TRUE(report.applied);
    EXPECT_TRUE(report.onTrial);
    EXPECT_EQ(report.release, 2);
    // Two files are placed, the android dll and new.csv. The ios dll changed too but belongs to
    // the other platform.
    EXPECT_TRUE(log.Contains(VeskLogType::Info,
                             "Update: applying release 2 over release 1: 2 files placed, 0 removed"));
    EXPECT_EQ(seen(release2()), android(release2()));
    // Both the staged files and the ready mark must be gone, or a later start would find the same
    // release waiting again.
    EXPECT_FALSE(fs::exists(data() / "update/staging"));
    EXPECT_FALSE(fs::exists(data() / "update/ready.manifest"));
    // Only what changed lies in the data folder.
    EXPECT_FALSE(fs::exists(data() / "platform_config"));

    s.MarkStarted();
    EXPECT_FALSE(store().OnTrial());
    // A further start after MarkStarted keeps release 2. Without the mark this very call would
    // roll it back, as the next test shows.
    EXPECT_EQ(store().BeginStart().release, 2);
    EXPECT_FALSE(store().OnTrial());
}

TEST_F(ReleaseStoreTest, StartThatNeverMarkedStartedRollsBackAndTheReleaseIsNotTakenAgain) {
    stage(2, release2());
    EXPECT_TRUE(store().BeginStart().applied);  // a start that crashed before MarkStarted
    Testing::LogCapture log;
    auto s = store();
    const StartReport report = s.BeginStart();
    ASSERT_TRUE(report.rolledBack);
    EXPECT_EQ(report.rolledBack->release, 2);
    EXPECT_EQ(report.rolledBack->reason, "release 2 did not finish starting");
    EXPECT_EQ(report.release, 1);
    EXPECT_FALSE(report.onTrial);
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Update: release 2 is refused (release 2 did not finish starting); "
                                                 "rolling back to release 1, the package's"));
    EXPECT_EQ(seen(kRelease1), android(kRelease1));
    // The package has no new.csv, so the comparison above could not show that the rolled back file
    // was left lying in the data folder.
    EXPECT_FALSE(fs::exists(data() / "levels/new.csv"));
    EXPECT_TRUE(s.IsRefused(2));

    // Stages without marking, because the helper itself expects MarkReady to succeed. The files
    // are all in place, so the refusal can only come from the earlier rollback.
    const auto again = stage(2, release2(), false);
    EXPECT_FALSE(s.MarkReady(again));
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Update: release 2 is not made ready: it was refused before"));
}

TEST_F(ReleaseStoreTest, RollBackOfAReleaseOnTrialRestoresTheGoodOneBeforeIt) {
    stage(2, release2());
    {
        auto s = store();
        s.BeginStart();
        s.MarkStarted();
    }
    stage(3, release3());
    auto s = store();
    EXPECT_TRUE(s.BeginStart().applied);
    EXPECT_EQ(seen(release3()), android(release3()));
    EXPECT_FALSE(fs::exists(data() / "levels/new.csv")) << "removed by release 3";

    // Rolls back within the same run that applied release 3. Release 2 must return whole,
    // including the new.csv that the apply removed, although the package has no copy of it.
    EXPECT_TRUE(s.RollBack("the module of release 3 is refused"));
    EXPECT_EQ(s.InstalledRelease(), 2);
    EXPECT_EQ(seen(release2()), android(release2()));
    EXPECT_EQ(s.Refused().size(), 1u);
    EXPECT_EQ(s.Refused()[0].reason, "the module of release 3 is refused");
    // The restored release has already proved itself and is not put on trial again, so the next
    // start keeps it without a new MarkStarted.
    EXPECT_FALSE(store().OnTrial());
    EXPECT_EQ(store().BeginStart().release, 2);
}

TEST_F(ReleaseStoreTest, RollBackOfAGoodReleaseGoesBackToThePackage) {
    stage(2, release2());
    auto s = store();
    s.BeginStart();
    s.MarkStarted();
    // Release 2 has passed its trial here, yet it can still be rolled back and the package takes
    // over. The second call returns false because the package's own release is then running.
    EXPECT_TRUE(s.RollBack("asked by support"));
    EXPECT_TRUE(s.InstalledFromPackage());
    EXPECT_EQ(seen(kRelease1), android(kRelease1));
    EXPECT_FALSE(s.RollBack("again")) << "nothing is left to roll back";
}

TEST_F(ReleaseStoreTest, StagedFileChangedAfterMarkReadyIsNotApplied) {
    const auto manifest = stage(2, release2());
    // "id\n11\n" is 6 bytes long, just like the signed "id\n10\n". A check of the size would let
    // it through, so the hash must be taken again at the start, not only in MarkReady.
    Testing::WriteFile(store().StagedFile("levels/new.csv"), "id\n11\n");
    Testing::LogCapture log;
    const StartReport report = store().BeginStart();
    EXPECT_FALSE(report.applied);
    EXPECT_EQ(report.release, 1);
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Update: release 2 is not applied: its staged file the content of "
                                                 "'levels/new.csv' does not match its SHA-256"));
    EXPECT_EQ(seen(kRelease1), android(kRelease1));
}

TEST_F(ReleaseStoreTest, MarkReadyNeedsEveryChangedFileStagedWholeAndANewerRelease) {
    auto s = store();
    const auto manifest = stage(2, release2(), false);
    // Deleted after the store was made, so MarkReady has to look at the disk when it is called.
    fs::remove(s.StagedFile("levels/new.csv"));
    Testing::LogCapture log;
    EXPECT_FALSE(s.MarkReady(manifest));
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Update: release 2 is not made ready: its staged file 'levels/new.csv' is missing"));
    EXPECT_FALSE(s.ReadyRelease());

    const auto old = Testing::OpenRelease(Testing::SignRelease(1, kRelease1, key_), key_.publicKey());
    // Release 1 is the installed one, and an equal number is not newer. The refusal is about the
    // number, as nothing differs between the files.
    EXPECT_FALSE(s.MarkReady(old));
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Update: release 1 is not made ready: release 1 is installed"));
}

TEST_F(ReleaseStoreTest, CleaningStagingKeepsOnlyWhatTheNextReleaseNeeds) {
    const auto two = stage(2, release2());
    auto s = store();
    // A part file and a staged file that release 2 has no use for, next to the ones it needs.
    Testing::WriteFile(s.PartFile(std::string(64, 'a')), "partial");
    Testing::WriteFile(s.StagedFile("levels/gone.csv"), "x");
    // Cleaning for the release that is marked ready keeps its mark and its files, so an update
    // that is waiting survives.
    s.CleanStaging(two);
    EXPECT_TRUE(fs::exists(s.StagedFile("levels/new.csv")));
    EXPECT_FALSE(fs::exists(s.StagedFile("levels/gone.csv")));
    EXPECT_FALSE(fs::exists(s.PartFile(std::string(64, 'a'))));
    EXPECT_TRUE(s.ReadyRelease());

    const auto three = Testing::OpenRelease(Testing::SignRelease(3, release3(), key_), key_.publicKey());
    s.CleanStaging(three);
    EXPECT_FALSE(s.ReadyRelease()) << "the ready mark of another release goes";
}

TEST_F(ReleaseStoreTest, NewerPackageReplacesTheInstalledReleaseWhole) {
    stage(2, release2());
    {
        auto s = store();
        s.BeginStart();
        s.MarkStarted();
    }
    // An app update brings release 3 in its package.
    fs::remove_all(package());
    // packaged_ must be replaced along with the folder, since store() passes it on; the old text
    // would still announce release 1.
    packaged_ = Testing::PublishRelease(package(), 3, release3(), key_);
    Testing::LogCapture log;
    auto s = store();
    EXPECT_EQ(s.BeginStart().release, 3);
    EXPECT_TRUE(s.InstalledFromPackage());
    EXPECT_EQ(seen(release3()), android(release3()));
    // Release 3 has the same android dll as release 2, so reading it gives the same bytes from
    // either folder. Only its absence shows that the installed copy was removed.
    EXPECT_FALSE(fs::exists(data() / "dlls/android/Assembly-Update.dll.bytes"));
    EXPECT_TRUE(log.Contains(VeskLogType::Warn, "Update: the package holds release 3, which is not older than the "
                                                "installed release 2; the package's release 3 runs, and the installed "
                                                "files are removed"));
}

TEST_F(ReleaseStoreTest, DamagedStateGoesBackToThePackageWhole) {
    stage(2, release2());
    store().BeginStart();
    // Valid JSON with the right format name but nothing else, so the state has to be checked for
    // its fields and not just parsed. The files of release 2 still lie in the data folder and must
    // go too, or the start would mix them with the package's.
    Testing::WriteFile(data() / "update/state.json", "{\"format\":\"vesk-release-state\"}");
    Testing::LogCapture log;
    auto s = store();
    EXPECT_EQ(s.BeginStart().release, 1);
    EXPECT_EQ(seen(kRelease1), android(kRelease1));
    EXPECT_TRUE(log.ContainsPart(VeskLogType::Error, "update/state.json is refused ("));
}

TEST_F(ReleaseStoreTest, DamagedJournalStopsTheStart) {
    Testing::WriteFile(data() / "update/journal.json", "{\"format\":");
    // A damaged state falls back to the package, but a damaged journal throws: it may describe
    // changes that are half made, and without it nobody can tell which.
    EXPECT_THROW(store().BeginStart(), std::runtime_error);
}

TEST_F(ReleaseStoreTest, JournalThatNamesAPathOutsideTheDataFolderIsRefused) {
    stage(2, release2());
    // A journal is only ever written by the store; one with such a path is damage or an attack.
    Testing::WriteFile(data() / "update/journal.json",
                       R"({"format":"vesk-release-journal","version":1,"kind":"apply","release":2,)"
                       R"("steps":[{"path":"../escape","from":"update/staging/x","backup":null}],)"
                       R"("after":{"format":"vesk-release-state","version":1,"installed":null,"previous":null,)"
                       R"("trial":false,"attempts":0,"touched":[],"refused":[]},"cleanup":[]})");
    EXPECT_THROW(store().BeginStart(), std::runtime_error);
    // "../escape" seen from the data folder is this path, so a step that was carried out would
    // show here.
    EXPECT_FALSE(fs::exists(folder_ / "escape"));
}

// Every change an apply and a rollback make, interrupted in turn: the next
// start always finds one release whole.
struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};
// How many journal changes may still pass before one is interrupted; -1 switches this off. With 2,
// the first two calls of the hook count down to 0 and the third throws. The counter then stands at
// -1, so later changes run freely.
int gChangesLeft = -1;
void interruptAtCount() {
    if (gChangesLeft >= 0 && gChangesLeft-- == 0) throw Interrupted();
}

class ReleaseStoreInterrupted : public ReleaseStoreTest {
protected:
    // The hook is a plain function held for the whole process, which is why the counter is global.
    // TearDown puts the earlier hook back, or later tests would run with this one.
    void SetUp() override {
        ReleaseStoreTest::SetUp();
        previous_ = detail::SetJournalHook(&interruptAtCount);
    }
    void TearDown() override {
        detail::SetJournalHook(previous_);
        gChangesLeft = -1;
        ReleaseStoreTest::TearDown();
    }
    // A start whose journal is cut short at change `at`; whether it was.
    bool startCutShortAt(int at) {
        gChangesLeft = at;
        bool interrupted = false;
        try {
            store().BeginStart();
        } catch (const Interrupted&) {
            // Only the interruption is caught. Any other error from the start passes through and
            // fails the test.
            interrupted = true;
        }
        // A start with fewer changes than `at` leaves the counter above -1, and the next start
        // would then be interrupted instead.
        gChangesLeft = -1;
        return interrupted;
    }

    detail::JournalHook previous_ = nullptr;
};

TEST_F(ReleaseStoreInterrupted, ApplyCutShortAtAnyChangeLeavesTheOldOrTheNewReleaseWhole) {
    // The number of changes is not written down: `at` grows until a start runs to its end
    // uninterrupted. Each round begins with an empty data folder, so no round inherits the state
    // of the one before.
    for (int at = 0;; ++at) {
        fs::remove_all(data());
        fs::create_directories(data());
        stage(2, release2());
        const bool interrupted = startCutShortAt(at);
        auto s = store();
        const StartReport report = s.BeginStart();
        const auto files = report.release == 2 ? release2() : kRelease1;
        EXPECT_EQ(seen(files), android(files)) << "interrupted at change " << at;
        // Recovering a journal must lead forward to release 2. Ending on release 1 is accepted
        // only if there was nothing to recover.
        EXPECT_TRUE(report.release == 2 || !report.recovered) << at;
        if (!interrupted) {
            // If the hook were never called, the loop would end at 0 and prove nothing; this bound
            // catches that.
            EXPECT_GT(at, 5) << "an apply makes several changes";
            break;
        }
    }
}

TEST_F(ReleaseStoreInterrupted, RollbackCutShortAtAnyChangeIsFinishedByTheNextStart) {
    for (int at = 0;; ++at) {
        fs::remove_all(data());
        fs::create_directories(data());
        stage(2, release2());
        store().BeginStart();  // applied, never marked started
        // The trial of release 2 is still open, so this start rolls back, and it is the rollback
        // that gets interrupted.
        const bool interrupted = startCutShortAt(at);
        const StartReport report = store().BeginStart();
        EXPECT_EQ(report.release, 1) << "interrupted at change " << at;
        EXPECT_EQ(seen(kRelease1), android(kRelease1)) << "interrupted at change " << at;
        // Asked of a new store, so the refusal must have reached the disk even though the rollback
        // was cut short. Otherwise release 2 could be taken again.
        EXPECT_TRUE(store().IsRefused(2)) << at;
        if (!interrupted) break;
    }
}

} // namespace
} // namespace Tech::Vesk::Update
