/*
 * Reads files shipped with the application, both blocking and through routines that report to
 * callbacks. The base fixture keeps the package in a plain folder, one subclass changes the
 * platform and another puts the package into a zip, so the same calls run over different kinds of
 * URL. Routine loads need RunUntil to finish; until then the captured results stay empty. A
 * missing file is an empty result with debug records, while a failing callback is an error.
 */
#include "client/client_utils/StreamingUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/net/NetFixture.h"
#include "client/net/WebRequestWrapper.h"
#include "lite/client_utils/ZipUtils.h"

namespace Tech::Vesk::Client::Utils {
namespace {

using Logger::VeskLogType;
using Bytes = std::vector<uint8_t>;

class StreamingUtilsTest : public Testing::NetFixture {
protected:
    void PutPackage(const std::string& name, const std::string& content) {
        // Binary mode keeps the bytes as given, with no line-end translation, so sizes can be
        // compared exactly.
        std::ofstream(packagePath() / name, std::ios::binary) << content;
    }
};

TEST_F(StreamingUtilsTest, OnAndroidTheUrlIsAJarUrl) {
    EXPECT_EQ(StreamingUtils::StreamingPath("a/b.txt"), (packagePath() / "a/b.txt").string());
    EXPECT_EQ(StreamingUtils::StreamingURL("a/b.txt"), "jar:file://" + (packagePath() / "a/b.txt").string());
}

TEST_F(StreamingUtilsTest, ReadsPackageFilesBlockingAndByRoutine) {
    // The text starts with a three-byte UTF-8 byte order mark. GetText drops it, while GetBytes
    // keeps it: 3 + 5 = 8 bytes.
    PutPackage("config.txt", "\xEF\xBB\xBFkey=1");
    EXPECT_EQ(StreamingUtils::GetText("config.txt"), "key=1");
    EXPECT_EQ(StreamingUtils::GetBytes("config.txt")->size(), 8u);

    // The callbacks write to these locals by reference, so they must outlive the loads. Their
    // being empty is also what tells the wait below that a load is still running.
    std::optional<std::string> text;
    std::vector<float> progress;
    StreamingUtils::LoadText("config.txt", StreamingUtils::TextCallback([&](const std::optional<std::string>& t) { text = t; }),
                             StreamingUtils::ProgressHandler([&](float p) { progress.push_back(p); }));
    std::optional<Bytes> bytes;
    StreamingUtils::LoadBytes("config.txt", StreamingUtils::BytesCallback([&](const std::optional<Bytes>& b) { bytes = b; }));
    // Both loads are started before the wait, so they are under way together and may finish in
    // either order.
    ASSERT_TRUE(RunUntil([&] { return text && bytes; }));
    EXPECT_EQ(*text, "key=1");
    EXPECT_EQ(bytes->size(), 8u);
    EXPECT_EQ(progress.back(), 1.0f);
}

TEST_F(StreamingUtilsTest, AMissingFileIsNoneAfterOneAttempt) {
    EXPECT_EQ(StreamingUtils::GetText("none.txt"), std::nullopt);
    // A repeated attempt would add to this count, so exactly two records also prove that nothing
    // was retried.
    EXPECT_EQ(log().Count(VeskLogType::Debug), 2);  // the GET, then the miss
    EXPECT_TRUE(log().ContainsPart(VeskLogType::Debug, "Miss local resource.url=jar:file://"));
    EXPECT_EQ(log().Count(VeskLogType::Error), 0);
}

TEST_F(StreamingUtilsTest, ACallbackThatFailsIsLoggedWithTheFileName) {
    PutPackage("a.txt", "A");
    // An empty callback is treated like one that throws: an error naming the file is logged and
    // nothing escapes.
    StreamingUtils::LoadBytes("a.txt", {});
    StreamingUtils::LoadText("a.txt", StreamingUtils::TextCallback([](const std::optional<std::string>&) {
                                 throw std::runtime_error("game bug");
                             }));
    // The wait is for two errors, so a failure in the first callback must not stop the other load.
    ASSERT_TRUE(RunUntil([&] { return log().Count(VeskLogType::Error) == 2; }));
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "StreamingUtils.LoadBytes() Callback Error : a.txt"));
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "StreamingUtils.LoadText() Callback Error : a.txt"));
}

class StreamingUtilsDesktop : public StreamingUtilsTest {
protected:
    // Only the platform differs from the tests above; package folder and helper are inherited, so
    // a changed URL prefix can come from nothing else.
    Engine::Platform platform() const override { return Engine::Platform::Win; }
};

TEST_F(StreamingUtilsDesktop, ElsewhereTheUrlIsAFileUrl) {
    EXPECT_EQ(StreamingUtils::StreamingURL("b.txt"), "file://" + (packagePath() / "b.txt").string());
    PutPackage("b.txt", "B");
    EXPECT_EQ(StreamingUtils::GetText("b.txt"), "B");
}

// The package is an apk-like zip: its data files are entries below "assets/".
class StreamingUtilsArchive : public StreamingUtilsTest {
protected:
    void ConfigurePlayer(Engine::PlayerConfig& config) override {
        const std::string apk = (folder() / "game.apk").string();
        // The archive is written before its path goes into the configuration. The entry of
        // 3,000,000 bytes is there to be too large for one slice.
        Vesk::Utils::ZipUtils::Create(apk, [](Vesk::Utils::ZipArchive* zip) {
            Vesk::Utils::ZipUtils::Add(zip, "assets/platform_config", "{\"sdk\":\"debug\"}");
            Vesk::Utils::ZipUtils::Add(zip, "assets/dlls/android/big.bytes", std::string(3'000'000, 'd'));
        });
        config.packagePath = apk;
    }
};

TEST_F(StreamingUtilsArchive, ReadsEntriesThroughJarUrls) {
    const std::string apk = (folder() / "game.apk").string();
    // In a jar URL "!/" separates the archive from the entry, and "assets/" is put before the name
    // the caller gives.
    EXPECT_EQ(StreamingUtils::StreamingURL("platform_config"), "jar:file://" + apk + "!/assets/platform_config");
    EXPECT_EQ(StreamingUtils::GetText("platform_config"), "{\"sdk\":\"debug\"}");
    std::vector<float> progress;
    std::optional<Bytes> big;
    StreamingUtils::LoadBytes("dlls/android/big.bytes", StreamingUtils::BytesCallback([&](const std::optional<Bytes>& b) { big = b; }),
                              StreamingUtils::ProgressHandler([&](float p) { progress.push_back(p); }));
    ASSERT_TRUE(RunUntil([&] { return big.has_value(); }));
    EXPECT_EQ(big->size(), 3'000'000u);
    // Start and end values alone would also come from a read done in one go; a value strictly
    // between 0 and 1 shows a partial step.
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; }))
        << "read a slice at a time, not all in one frame";
    EXPECT_EQ(StreamingUtils::GetText("none"), std::nullopt);
    // An absent entry is reported as a connection error whose text names the entry and the
    // archive, and it stays at debug level like a missing plain file.
    EXPECT_TRUE(log().Contains(VeskLogType::Debug, "Miss local resource.url=jar:file://" + apk +
                                                       "!/assets/none, result=ConnectionError, error=No entry 'assets/none' of '" +
                                                       apk + "', desc="));
}

} // namespace
} // namespace Tech::Vesk::Client::Utils
