/*
 * Runs the whole start-up over a data folder that holds a staged release or a broken journal, then
 * judges the outcome by the engine log, the update view and a newly built ReleaseStore. Each test
 * prepares the disk first and calls RunStartup after that, because the start finds its work there.
 * SetUp signs the package as release 1 and keeps its files in package_, from which stageRelease2
 * builds release 2. Both sign with key_, which has to pair with the key the runtime's TrustedKey
 * returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ReleaseFiles.h"
#include "main/bootstrap/StartupFixture.h"
#include "main/bootstrap/HotUpdateRuntime.h"
#include "main/update/ReleaseStore.h"

namespace Tech::Vesk::Update {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

::Runtime::Ed25519SigningKey buildKey() {
    std::string error;
    const auto pem = Testing::ReadFile(VESK_TEST_SIGNING_KEY);
    auto key = ::Runtime::Ed25519SigningKey::FromPem(pem.value_or(""), error);
    // Thrown while key_ is initialised, so a missing key shows up as a failed test before SetUp
    // runs.
    if (!key) throw std::runtime_error("the build's signing key cannot be read: " + error);
    return std::move(*key);
}

// The whole start-up over releases of the example package: the package is
// release 1, and release 2 is staged in the data folder as the update screen
// leaves it.
class UpdateStartupTest : public Testing::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // Collected before the manifest is written below, keyed by path relative to the package
        // with forward slashes, the form the release entries use.
        for (const auto& entry : fs::recursive_directory_iterator(packagePath()))
            if (entry.is_regular_file())
                package_[fs::relative(entry.path(), packagePath()).generic_string()] = *Testing::ReadFile(entry.path());
        Testing::WriteFile(packagePath() / "release.manifest", Testing::SignRelease(1, package_, key_));
    }

    // Builds a new store on each call, so checks made after RunStartup do not rest on an object
    // from before it.
    ReleaseStore store() const {
        return ReleaseStore(dataPath().string(), platformFolder(), Bootstrap::HotUpdateRuntime::TrustedKey(),
                            Testing::ReadFile(packagePath() / "release.manifest"));
    }
    /// Stages release 2, the package with `changed` files, as the updater does.
    void stageRelease2(const Testing::ReleaseContent& changed) {
        auto files = package_;
        for (const auto& [path, content] : changed) files[path] = content;
        auto s = store();
        const auto manifest = Testing::OpenRelease(Testing::SignRelease(2, files, key_), key_.publicKey());
        // Only files that differ from the installed release are staged: with one changed CSV file,
        // one file is written.
        for (const auto& res : CompareReleases(s.InstalledFiles(), manifest.FilesFor(platformFolder())).Changed)
            Testing::WriteFile(s.StagedFile(*res->Name), files.at(*res->Name));
        // Comes last, once the changed files are in place. A failed ASSERT leaves only this
        // helper; the test body goes on.
        ASSERT_TRUE(s.MarkReady(manifest));
    }

    ::Runtime::Ed25519SigningKey key_ = buildKey();
    Testing::ReleaseContent package_;
};

TEST_F(UpdateStartupTest, NextStartRunsTheStagedReleaseAndMarksItStarted) {
    stageRelease2({{"levels/levels.csv", "id,moves\n1,20\n"}});
    RunStartup(3);
    EXPECT_NE(updateView(), nullptr);
    // The engine driver logs the framework's lines into the engine log.
    EXPECT_EQ(linesWith("Update: applying release 2 over release 1: 1 file placed, 0 removed").size(), 1u);
    EXPECT_EQ(linesWith("Update: release 2 started; it is the last good release").size(), 1u);
    auto s = store();
    EXPECT_EQ(s.InstalledRelease(), 2);
    EXPECT_FALSE(s.OnTrial());
    EXPECT_EQ(Testing::ReadFile(dataPath() / "levels/levels.csv"), "id,moves\n1,20\n");
}

TEST_F(UpdateStartupTest, RefusedModuleOfANewReleaseRollsBackAndThePackagedGameStarts) {
    const std::string modulePath = "dlls/" + platformFolder() + "/Assembly-Update.dll.bytes";
    const auto tampered = tamperedModule();
    // Release 2 is signed over the tampered bytes, so the module matches its manifest entry and
    // staging succeeds. The refusal has to come from the start itself.
    stageRelease2({{modulePath, std::string(tampered.begin(), tampered.end())}});
    RunStartup(3);
    EXPECT_NE(updateView(), nullptr) << "the last good release starts in its place";
    const std::vector<std::string> errors = engineLog().messages(Engine::LogSeverity::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_THAT(errors[0], HasSubstr("Update: release 2 is refused ("));
    EXPECT_THAT(errors[0], HasSubstr("); rolling back to release 1"));
    auto s = store();
    EXPECT_EQ(s.InstalledRelease(), 1);
    EXPECT_TRUE(s.IsRefused(2));
    EXPECT_FALSE(fs::exists(dataPath() / modulePath));
}

TEST_F(UpdateStartupTest, DamagedJournalStopsTheStartWithAClearError) {
    // A lone brace is unfinished JSON. The start must stop here instead of falling back to the
    // packaged release.
    Testing::WriteFile(dataPath() / "update/journal.json", "{");
    RunStartup(3);
    EXPECT_EQ(updateView(), nullptr);
    EXPECT_EQ(linesWith("The installed release cannot be made whole; the game does not start").size(), 1u);
}

} // namespace
} // namespace Tech::Vesk::Update
