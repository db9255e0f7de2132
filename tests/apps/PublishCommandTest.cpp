/*
 * Runs the publish command on a small package in a per-test folder and checks what it leaves
 * behind: exit code, output text, copied files and the signed manifest. The fixture writes the
 * package and a new key, run() calls the command, and manifestOf() opens the result with the
 * matching public key. Bad arguments are expected to give exit code 2, while a refused file or an
 * unreadable key gives 1. The parameterized suite at the end reuses the same package for the
 * argument errors.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommandList.h"
#include "apps/CommandRun.h"
#include "lite/data/ResInfo.h"
#include "lite/data/utils/IOTestDir.h"
#include "main/update/ReleaseManifest.h"
#include "runtime/SignedModule.h"

namespace Tech::Vesk::Cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Testing::Result;
using Update::ReleaseManifest;

// GoogleTest builds a new fixture object for each test, so each test signs and verifies with its
// own key_. Arguments such as "pkg" are relative and must resolve to the folder that put() and
// content() work in.
class PublishCommand : public Testing::IOTestDir {
protected:
    // The key lies beside pkg, not in it, so it is not part of the release. Tests depend on there
    // being exactly three package files; adding one here changes the "3 files" text and the
    // expected name list.
    void SetUp() override {
        IOTestDir::SetUp();
        put("key.pem", key_.ToPem());
        put("pkg/platform_config", "debug");
        put("pkg/assetbundles/android/assets/update", "bundle bytes");
        put("pkg/levels/level 1.csv", "a,b\n1,2\n");
    }

    Result run(std::vector<std::string> args) { return Testing::RunCommand(RunPublishCommand, args); }

    // A manifest that does not open records a non-fatal failure and comes back empty, so callers
    // assert on the result before they dereference it.
    std::optional<ReleaseManifest> manifestOf(const std::string& folder) {
        std::string error;
        auto manifest = ReleaseManifest::Open(content(folder + "/release.manifest"), key_.publicKey(), error);
        EXPECT_TRUE(manifest) << error;
        return manifest;
    }

    ::Runtime::Ed25519SigningKey key_ = ::Runtime::Ed25519SigningKey::Generate();
};

TEST_F(PublishCommand, WritesEveryFileAndOneSignedManifestOfTheirEntries) {
    // A manifest already in the package must be neither counted nor listed: the command still
    // reports 3 files, and the name list below has no release.manifest.
    put("pkg/release.manifest", "an older release's manifest, made again");
    const Result r = run({"pkg", "out", "--version", "3", "--key", "key.pem"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, StartsWith("published release 3: 3 files, "));
    EXPECT_EQ(r.err, "");

    const auto manifest = manifestOf("out");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->Release(), 3);
    std::vector<std::string> names;
    // The names are collected in the map's own order and compared with a sorted list, so this
    // check also needs ResMap() to iterate by path.
    for (const auto& [path, res] : manifest->Files().ResMap()) {
        names.push_back(path);
        EXPECT_EQ(content("out/" + path), content("pkg/" + path));
        // The expected values are measured from the source file, so an entry that merely agreed
        // with a bad copy in the output would still fail.
        const auto measured = Data::ResInfo::FromFile(at("pkg/" + path));
        EXPECT_EQ(res->Id, measured.Id) << path;
        EXPECT_EQ(res->Crc, measured.Crc) << path;
        EXPECT_EQ(res->Size, measured.Size) << path;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"assetbundles/android/assets/update", "levels/level 1.csv", "platform_config"}));
}

// The folder "one" already holds a release.manifest from the first run. If the second run took it
// for a package file, release 2 would list one file more than release 1.
TEST_F(PublishCommand, ReleaseOfAPublishedFolderListsTheSameFiles) {
    ASSERT_EQ(run({"pkg", "one", "--version", "1", "--key", "key.pem"}).code, 0);
    ASSERT_EQ(run({"one", "two", "--version", "2", "--key", "key.pem"}).code, 0);
    const auto one = manifestOf("one"), two = manifestOf("two");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(two->Files().Count(), one->Files().Count());
    EXPECT_TRUE(Update::CompareReleases(one->Files(), two->Files()).Changed.empty());
}

TEST_F(PublishCommand, CodeModulesMustBeSignedWithTheReleaseKey) {
    const auto image = content(TEST_MODULE);
    // The span only views the bytes of image, so image has to outlive both SignModule calls.
    const std::span bytes(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    const auto other = ::Runtime::Ed25519SigningKey::Generate();
    const auto foreign = ::Runtime::SignModule(bytes, other);
    put("pkg/dlls/android/Assembly-Update.dll.bytes", std::string(foreign.begin(), foreign.end()));
    const Result refused = run({"pkg", "out", "--version", "2", "--key", "key.pem"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_THAT(refused.err, StartsWith("vesk publish: the code module 'dlls/android/Assembly-Update.dll.bytes' would be "
                                        "refused by clients that trust this key ("));
    // The other package files are fine here, so an output folder would mean that copying had begun
    // before the module was checked.
    EXPECT_FALSE(fs::exists(at("out"))) << "nothing is written before every file is checked";

    const auto own = ::Runtime::SignModule(bytes, key_);
    put("pkg/dlls/android/Assembly-Update.dll.bytes", std::string(own.begin(), own.end()));
    // This file sits in the same folder and also ends in .dll.bytes, yet it carries no signature
    // and must not stop the release.
    put("pkg/dlls/android/VeskClient.dll.bytes", "the metadata text of a host module, not a signed module");
    const Result published = run({"pkg", "out2", "--version", "2", "--key", "key.pem"});
    EXPECT_EQ(published.code, 0) << published.err;
}

TEST_F(PublishCommand, FilesAReleaseCannotHoldAreNamed) {
    // Only the leading folder matters: the fixture's assetbundles/android/assets/update also has a
    // part named "update" and is published without complaint.
    put("pkg/update/state.json", "{}");
    const Result r = run({"pkg", "out", "--version", "2", "--key", "key.pem"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "vesk publish: 'update/state.json' cannot be in a release: the path lies in the update's own "
                     "folder 'update'\n");
}

TEST_F(PublishCommand, KeyFromTheEnvironmentWhenNoneIsGiven) {
    const char* old = std::getenv("VESK_MODULE_SIGNING_KEY");
    // The value is copied because the pointer from getenv may no longer be valid once the variable
    // is changed.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::unsetenv("VESK_MODULE_SIGNING_KEY");
    const Result none = run({"pkg", "out", "--version", "2"});
    ::setenv("VESK_MODULE_SIGNING_KEY", at("key.pem").c_str(), 1);
    const Result fromEnv = run({"pkg", "out", "--version", "2"});
    // The environment belongs to the whole process, so the former state is put back before the
    // checks, including the case where the variable was not set at all.
    if (saved) ::setenv("VESK_MODULE_SIGNING_KEY", saved->c_str(), 1);
    else ::unsetenv("VESK_MODULE_SIGNING_KEY");

    EXPECT_EQ(none.code, 2);
    EXPECT_THAT(none.err, StartsWith("vesk publish: publish needs --key <key.pem> (or VESK_MODULE_SIGNING_KEY)\n"));
    EXPECT_EQ(fromEnv.code, 0) << fromEnv.err;
    EXPECT_TRUE(manifestOf("out"));
}

class PublishUsage : public PublishCommand, public ::testing::WithParamInterface<Testing::Usage> {};

TEST_P(PublishUsage, BadArgumentsGiveAClearErrorAndWriteNothing) {
    // Gives the OutputNotEmpty case a folder that already has content.
    put("full/x", "x");
    put("pkg2/readme", "r");
    const Result r = run(GetParam().args);
    // The expected code follows from the message: "cannot read the key file 'none.pem'" gives 1,
    // the other cases give 2.
    EXPECT_EQ(r.code, GetParam().firstLine.find("cannot read") != std::string::npos ? 1 : 2);
    // The added newline makes the message end its line, so extra words after it would fail the
    // test.
    EXPECT_THAT(r.err, HasSubstr(GetParam().firstLine + "\n"));
    EXPECT_FALSE(fs::exists(at("out")));
}

// The lambda turns each case's name into part of the test name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PublishUsage,
    ::testing::Values(
        Testing::Usage{"NoOutput", {"pkg", "--version", "2", "--key", "key.pem"},
                       "vesk publish: publish needs the package folder and the output folder"},
        Testing::Usage{"NoVersion", {"pkg", "out", "--key", "key.pem"}, "vesk publish: publish needs --version <N>"},
        Testing::Usage{"VersionZero", {"pkg", "out", "--version", "0", "--key", "key.pem"},
                       "vesk publish: --version needs a whole number of 1 or more, not '0'"},
        Testing::Usage{"VersionText", {"pkg", "out", "--version", "two", "--key", "key.pem"},
                       "vesk publish: --version needs a whole number of 1 or more, not 'two'"},
        Testing::Usage{"VersionTwice", {"pkg", "out", "--version", "2", "--version", "3", "--key", "key.pem"},
                       "vesk publish: --version is given twice"},
        Testing::Usage{"KeyWithoutValue", {"pkg", "out", "--version", "2", "--key"}, "vesk publish: --key needs a value"},
        Testing::Usage{"UnknownOption", {"pkg", "out", "--version", "2", "--key", "key.pem", "--force"},
                       "vesk publish: unknown option '--force'"},
        Testing::Usage{"NoPackage", {"nothing", "out", "--version", "2", "--key", "key.pem"},
                       "vesk publish: the package folder 'nothing' is not a folder"},
        Testing::Usage{"OutputNotEmpty", {"pkg", "full", "--version", "2", "--key", "key.pem"},
                       "vesk publish: the output folder 'full' exists and is not empty: name a new one"},
        Testing::Usage{"OutputInPackage", {"pkg", "pkg/out", "--version", "2", "--key", "key.pem"},
                       "vesk publish: the output folder must not lie in the package folder"},
        Testing::Usage{"MissingKey", {"pkg", "out", "--version", "2", "--key", "none.pem"},
                       "vesk publish: cannot read the key file 'none.pem'"}),
    [](const auto& c) { return std::string(c.param.name); });

} // namespace
} // namespace Tech::Vesk::Cli
