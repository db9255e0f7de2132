/*
 * Checks how release manifests are signed, opened, filtered by platform and compared, and which
 * paths they may list. The usual route is that a map from path to content becomes signed text
 * under the fixture's private key, the text is opened with the public half, and the resulting file
 * set is held against the map. The refusal cases take the same signed text and damage it first, so
 * they also pin down the wording of the errors. The path rules are tested apart from manifests, as
 * plain functions on strings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReleaseFiles.h"
#include "main/update/ReleaseManifest.h"
#include "main/update/ReleasePath.h"

namespace Tech::Vesk::Update {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// One file for each of two platforms and two shared ones, so a platform sees three of the four.
// "debug" is the entry with size 5, which the SizeChanged case below searches for; changing that
// content breaks the case.
const Testing::ReleaseContent kFiles{{"platform_config", "debug"},
                                     {"dlls/android/Assembly-Update.dll.bytes", "android code"},
                                     {"dlls/ios/Assembly-Update.dll.bytes", "ios code"},
                                     {"levels/levels.csv", "id,moves\n1,20\n"}};

// GoogleTest builds a new fixture for each test, so each one signs with a fresh key. Expected
// texts must therefore take the key id from key_ and cannot spell it out.
class ReleaseManifestTest : public ::testing::Test {
protected:
    ::Runtime::Ed25519SigningKey key_ = ::Runtime::Ed25519SigningKey::Generate();
};

TEST_F(ReleaseManifestTest, SignedManifestOpensWithEveryEntry) {
    const std::string text = Testing::SignRelease(4, kFiles, key_);
    // The text opens with a format line, then a line with the key id, then the JSON body. The
    // cases further down cut and edit the text by this layout.
    EXPECT_THAT(text, StartsWith("vesk-release 1\nkey " + ::Runtime::ToHex(key_.publicKey().Id()) + "\n{"));
    std::string error;
    const auto manifest = ReleaseManifest::Open(text, key_.publicKey(), error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->Release(), 4);
    EXPECT_EQ(manifest->Text(), text);
    ASSERT_EQ(manifest->Files().Count(), 4);
    const auto entry = manifest->Files().Get("levels/levels.csv");
    ASSERT_TRUE(entry);
    const std::string& csv = kFiles.at("levels/levels.csv");
    // Measured under the name "x" instead of the real path: equal Id and Crc show that both come
    // from the bytes and not from the name. The span only points into kFiles, which outlives it.
    const auto measured = Data::ResInfo::FromData("x", std::span(reinterpret_cast<const uint8_t*>(csv.data()), csv.size()));
    EXPECT_EQ(entry->Id, measured.Id);
    EXPECT_EQ(entry->Crc, measured.Crc);
    EXPECT_EQ(entry->Size, static_cast<std::int64_t>(csv.size()));
    EXPECT_EQ(entry->Time, 1'700'000'000u);
}

TEST_F(ReleaseManifestTest, PlatformFilesAreThoseOfOnePlatformAndTheSharedOnes) {
    const auto manifest = Testing::OpenRelease(Testing::SignRelease(1, kFiles, key_), key_.publicKey());
    std::vector<std::string> android;
    const auto files = manifest.FilesFor("android");
    for (const auto& [path, res] : files.ResMap()) android.push_back(path);
    EXPECT_THAT(android, ::testing::UnorderedElementsAre("platform_config", "dlls/android/Assembly-Update.dll.bytes",
                                                         "levels/levels.csv"));
    EXPECT_EQ(manifest.FilesFor("ios").Count(), 3);
}

TEST_F(ReleaseManifestTest, ComparingReleasesFindsChangedNewAndRemovedFiles) {
    // Works on a copy with one file changed, one added and one erased, so each kind of difference
    // occurs once.
    auto next = kFiles;
    next["levels/levels.csv"] = "id,moves\n1,25\n";
    next["levels/more.csv"] = "id\n2\n";
    next.erase("platform_config");
    const auto from = Testing::OpenRelease(Testing::SignRelease(1, kFiles, key_), key_.publicKey());
    const auto to = Testing::OpenRelease(Testing::SignRelease(2, next, key_), key_.publicKey());
    const ReleaseChanges changes = CompareReleases(from.Files(), to.Files());
    std::vector<std::string> changed;
    for (const auto& res : changes.Changed) changed.push_back(*res->Name);
    // A new file counts as changed too, because both kinds have to be fetched; only a file that is
    // gone is listed apart.
    EXPECT_THAT(changed, ::testing::UnorderedElementsAre("levels/levels.csv", "levels/more.csv"));
    EXPECT_EQ(changes.Removed, std::vector<std::string>{"platform_config"});
    // Bytes adds up the new contents in full, not the differences: 14 bytes for levels.csv and 5
    // for more.csv give 19. The removed file adds nothing.
    EXPECT_EQ(changes.Bytes, static_cast<std::int64_t>(next["levels/levels.csv"].size() + next["levels/more.csv"].size()));
    EXPECT_TRUE(CompareReleases(to.Files(), to.Files()).Changed.empty());
}

// One way to spoil a manifest. The change is a plain function pointer, so the lambdas in the table
// cannot capture anything. The name becomes part of the test's name and must be unique and
// alphanumeric.
struct Refusal {
    const char* name;
    std::string (*change)(std::string text);
    std::string reason;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// The parameter comes in through WithParamInterface because the fixture already derives from Test;
// TestWithParam would add a second Test base.
class ReleaseManifestRefusal : public ReleaseManifestTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ReleaseManifestRefusal, ChangedOrBrokenManifestIsRefusedWithItsReason) {
    const std::string text = GetParam().change(Testing::SignRelease(2, kFiles, key_));
    std::string error;
    EXPECT_FALSE(ReleaseManifest::Open(text, key_.publicKey(), error));
    // Compared as a prefix, so a case may give just the opening of a reason, as it must where a
    // generated key id follows.
    EXPECT_THAT(error, StartsWith("the release manifest " + GetParam().reason));
}

// Replaces the first occurrence. If `from` is absent, find gives npos and replace throws
// std::out_of_range, so a case whose search text no longer fits the format fails instead of
// testing an unchanged manifest.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReleaseManifestRefusal,
    ::testing::Values(
        Refusal{"Empty", [](std::string) { return std::string(); }, "is empty"},
        Refusal{"OtherFormat", [](std::string m) { return "vesk-release 2" + m.substr(14); }, "does not begin with 'vesk-release 1'"},
        Refusal{"CutShort", [](std::string m) { return m.substr(0, m.size() - 10); }, "is cut short"},
        Refusal{"NoSignature", [](std::string m) { return m.substr(0, m.rfind("signature ")); }, "has no signature line"},
        Refusal{"ReleaseChanged", [](std::string m) { return replaced(m, "\"release\":2", "\"release\":3"); },
                "does not match its signature: it was changed after it was signed"},
        Refusal{"SizeChanged", [](std::string m) { return replaced(m, "\"size\":5", "\"size\":6"); },
                "does not match its signature"},
        Refusal{"SignatureChanged",
                [](std::string m) {
                    // Steps over the 10 characters of "signature " to its first digit. Swapping
                    // '0' for '1', or anything else for '0', changes the value for certain and
                    // leaves the line's length and form intact.
                    const auto at = m.rfind("signature ") + 10;
                    m[at] = m[at] == '0' ? '1' : '0';
                    return m;
                },
                "does not match its signature"},
        Refusal{"OtherKey",
                [](std::string m) {
                    // Overwrites the 16 digits of the key id and leaves the rest. The expected
                    // reason speaks of the key, not of the signature, so the key id has to be
                    // compared first.
                    return replaced(m, m.substr(m.find("key ") + 4, 16), std::string(16, '0'));
                },
                "is signed with the key 0000000000000000, but this build trusts the key "}),
    [](const auto& c) { return std::string(c.param.name); });

// Unlike the OtherKey case, this manifest is intact and properly signed, just by another key. The
// whole message is compared, including its advice on what to do.
TEST_F(ReleaseManifestTest, ManifestOfAnotherKeyIsRefusedNamingBothKeys) {
    const auto other = ::Runtime::Ed25519SigningKey::Generate();
    std::string error;
    EXPECT_FALSE(ReleaseManifest::Open(Testing::SignRelease(2, kFiles, other), key_.publicKey(), error));
    EXPECT_EQ(error, "the release manifest is signed with the key " + ::Runtime::ToHex(other.publicKey().Id()) +
                         ", but this build trusts the key " + ::Runtime::ToHex(key_.publicKey().Id()) +
                         ": publish it with the module signing key of this build");
}

TEST_F(ReleaseManifestTest, PathsThatLeaveTheDataFolderCannotBeSigned) {
    for (const std::string path : {"../outside", "update/state.json", "/etc/passwd", "a//b", "c:/x"}) {
        Data::ResInfoSet files;
        // The file is empty and the set is new in each round, so a path is judged alone and an
        // earlier bad one cannot cause the throw.
        auto res = std::make_shared<Data::ResInfo>(Data::ResInfo::FromData(path, {}));
        res->Name = path;
        files.Add(res);
        EXPECT_THROW(ReleaseManifest::Sign(1, files, key_), std::invalid_argument) << path;
    }
}

// A problem of nullopt means that the path is accepted; otherwise the text must match in full.
struct PathCase {
    std::string path;
    std::optional<std::string> problem;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.path; }

class ReleasePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ReleasePathTest, PathsAreCheckedForTheirForm) { EXPECT_EQ(ReleasePathProblem(GetParam().path), GetParam().problem); }

// No name generator is given, as paths would not make valid test names, so the cases are numbered.
// Some sit on a border: "updates/x" passes because the whole folder name is compared with
// 'update', and 256 letters are one byte over the limit. The two bytes c3 a9 form one UTF-8
// character, while ff can never occur in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReleasePathTest,
    ::testing::Values(PathCase{"platform_config", std::nullopt}, PathCase{"dlls/android/Assembly-Update.dll.bytes", std::nullopt},
                      PathCase{"levels/level 1 \xc3\xa9.csv", std::nullopt}, PathCase{"", "the path is empty"},
                      PathCase{"/abs", "the path is absolute"}, PathCase{"a//b", "the path has an empty folder name"},
                      PathCase{"a/", "the path has an empty folder name"}, PathCase{"a/../b", "the path names '..'"},
                      PathCase{"./a", "the path names '.'"}, PathCase{"a\\b", "the path holds '\\'"},
                      PathCase{"c:x", "the path holds ':'"}, PathCase{"a\nb", "the path holds a control character"},
                      PathCase{"\xff", "the path is not UTF-8"},
                      PathCase{"update/state.json", "the path lies in the update's own folder 'update'"},
                      PathCase{"updates/x", std::nullopt}, PathCase{std::string(256, 'a'), "a name in the path is longer than 255 bytes"}));

TEST(ReleasePath, PlatformFoldersBelongToTheirPlatformOnly) {
    EXPECT_TRUE(BelongsToPlatform("dlls/android/a.bytes", "android"));
    EXPECT_FALSE(BelongsToPlatform("dlls/ios/a.bytes", "android"));
    EXPECT_FALSE(BelongsToPlatform("assetbundles/android/assets/x", "ios"));
    // The folder must equal a platform's name, not just begin with it: "androidx" is no platform,
    // so the file is shared.
    EXPECT_TRUE(BelongsToPlatform("assetbundles/androidx/x", "ios"));
    // A platform's name counts below dlls and assetbundles, as above; below levels it is an
    // ordinary folder.
    EXPECT_TRUE(BelongsToPlatform("levels/ios/x", "android"));
    EXPECT_TRUE(BelongsToPlatform("platform_config", "ios"));
}

} // namespace
} // namespace Tech::Vesk::Update
