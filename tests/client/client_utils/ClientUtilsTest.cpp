/*
 * Checks the file, folder and preference helpers of ClientUtils against a real data folder, then
 * the loads that deliver through a callback, and last the Rotate component. Paths are given
 * relative to the data folder, and the log lines are part of what is tested, mostly with the full
 * path in them. A missing file reads as std::nullopt, and failed writes are logged and not thrown.
 * The loads need running frames, so they use a second fixture with the framework's engine driver.
 */
#include "client/client_utils/ClientUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/client_utils/Rotate.h"
#include "common/DebugLogging.h"
#include "common/EngineFixture.h"
#include "common/LogCapture.h"
#include "common/NetWait.h"
#include "common/VeskEngineFixture.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"

namespace Tech::Vesk::Client::Utils {
namespace {

using Logger::VeskLogType;

class ClientUtilsTest : public Testing::EngineFixture {
protected:
    // The absolute path as the helpers log it, built from the fixture's data folder.
    std::string full(const std::string& name) const { return (dataPath() / name).string(); }
    Testing::DebugLogging debug;
    Testing::LogCapture log;
};

TEST_F(ClientUtilsTest, PathsLieInTheDataFolder) {
    EXPECT_EQ(ClientUtils::ClientDataPath(), dataPath().string());
    EXPECT_EQ(ClientUtils::ClientDataPath("save/slot1.txt"), full("save/slot1.txt"));
}

TEST_F(ClientUtilsTest, TextFilesRoundTripAndSayWhatTheyDo) {
    // The folder "notes" does not exist yet, so the write has to create it. The text has 3
    // characters but 4 bytes in UTF-8, which separates the logged size from the file size checked
    // below.
    ClientUtils::WriteTextFile("notes/a.txt", "Zoë");
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Write]" + full("notes/a.txt") + " size : 3")) << "in characters";
    EXPECT_TRUE(ClientUtils::ExistFile("notes/a.txt"));
    EXPECT_TRUE(ClientUtils::ExistDirectory("notes"));
    EXPECT_EQ(ClientUtils::ReadTextFile("notes/a.txt"), "Zoë");
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Read]" + full("notes/a.txt")));
    EXPECT_EQ(std::filesystem::file_size(full("notes/a.txt")), 4u) << "UTF-8 without a byte order mark";

    // A UTF-16 file with its byte order mark reads as the same text.
    { std::ofstream(full("utf16.txt"), std::ios::binary).write("\xFF\xFE" "Z\0o\0\xEB\0", 8); }
    // The file is 8 bytes: the 2-byte mark FF FE and three little-endian units of 2 bytes. The
    // mark selects the decoding and does not appear in the result.
    EXPECT_EQ(ClientUtils::ReadTextFile("utf16.txt"), "Zoë");
    EXPECT_EQ(ClientUtils::ReadTextFile("missing.txt"), std::nullopt);

    // Empty data is refused with an error, and no file is left behind, not even an empty one.
    ClientUtils::WriteTextFile("empty.txt", "");
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "File data is empty : " + full("empty.txt")));
    EXPECT_FALSE(ClientUtils::ExistFile("empty.txt"));
}

TEST_F(ClientUtilsTest, ByteFiles) {
    const std::vector<uint8_t> bytes{0, 1, 2, 255};
    // For bytes the logged size is the byte count. The value 0 at the start and 255 at the end
    // would show a helper that treats the data as text.
    ClientUtils::WriteFile("bin/data.bin", bytes);
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Write]" + full("bin/data.bin") + " size : 4"));
    EXPECT_EQ(ClientUtils::ReadFile("bin/data.bin"), bytes);
    EXPECT_EQ(ClientUtils::ReadFile("bin/none.bin"), std::nullopt);
    ClientUtils::WriteFile("bin/empty.bin", {});
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "File data is empty : " + full("bin/empty.bin")));
    EXPECT_FALSE(ClientUtils::ExistFile("bin/empty.bin"));

    ClientUtils::Delete("bin/data.bin");
    EXPECT_FALSE(ClientUtils::ExistFile("bin/data.bin"));
    // Deleting a file that is not there is no error, and the log line appears all the same.
    ClientUtils::Delete("bin/never.bin");
    EXPECT_EQ(log.Count(VeskLogType::Debug, "[Delete]" + full("bin/never.bin")), 1) << "said whether or not it exists";
}

TEST_F(ClientUtilsTest, FoldersAreMadeAndRemovedWhenNeeded) {
    ClientUtils::CreateDirectory("a/b");
    EXPECT_TRUE(ClientUtils::ExistDirectory("a/b"));
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "Create directory : " + full("a/b")));
    ClientUtils::CreateDirectory("a/b");
    EXPECT_EQ(log.Count(VeskLogType::Debug, "Create directory : " + full("a/b")), 1) << "only when missing";

    ClientUtils::WriteTextFile("a/b/c.txt", "x");
    // The folder still holds b and c.txt, so the removal has to be recursive.
    ClientUtils::DeleteDirectory("a");
    EXPECT_FALSE(ClientUtils::ExistDirectory("a"));
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "Delete directory : " + full("a")));
    ClientUtils::DeleteDirectory("a");
    EXPECT_EQ(log.Count(VeskLogType::Debug, "Delete directory : " + full("a")), 1) << "only when present";

    { std::ofstream(full("file")) << "x"; }
    // A plain file stands where a folder is needed, so the creation fails. The message carries the
    // path as it was passed in, not the full one.
    ClientUtils::CreateDirectory("file/inner");
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "Create directory error : file/inner"));
    // Nothing has tried to write yet. Starting from 0 ties the one error counted below to the call
    // in between.
    EXPECT_EQ(log.Count(VeskLogType::Error, "Write text file error : " + full("file/x.txt")), 0);
    ClientUtils::WriteTextFile("file/x.txt", "x");
    EXPECT_EQ(log.Count(VeskLogType::Error, "Write text file error : " + full("file/x.txt")), 1);
}

TEST_F(ClientUtilsTest, PreferencesAreSavedAtOnce) {
    EXPECT_EQ(ClientUtils::ReadPrefs("name"), std::nullopt);
    ClientUtils::WritePrefs("name", "Zoë");
    EXPECT_EQ(ClientUtils::ReadPrefs("name"), "Zoë");
    EXPECT_TRUE(std::filesystem::exists(dataPath() / Engine::PlayerPrefs::kFileName)) << "saved by the write";
    Engine::PlayerPrefs::SetInt("level", 3);
    // The key exists but holds no string, so the answer is an empty string; std::nullopt is kept
    // for keys that are missing.
    EXPECT_EQ(ClientUtils::ReadPrefs("level"), "") << "a key holding a number";
}

// Routine requests run on the framework's engine driver, which installs
// its own log appender when it starts: the capture comes after it.
class ClientLoadTest : public Testing::VeskEngineFixture {
protected:
    void SetUp() override {
        VeskEngineFixture::SetUp();
        capture.emplace();
    }
    // The reverse of SetUp: the capture stays in place while the engine shuts down and is released
    // after that.
    void TearDown() override {
        VeskEngineFixture::TearDown();
        capture.reset();
    }
    // Optional so that it can be built in SetUp, after the driver has started, and not together
    // with the fixture.
    std::optional<Testing::LogCapture> capture;
};

TEST_F(ClientLoadTest, FilesLoadAsRoutineRequests) {
    ClientUtils::WriteTextFile("level/1.json", "{\"stars\": 3}");
    std::optional<std::string> text;
    // Tells "called with no value" from "not called yet", since text is std::nullopt in both
    // cases. The callback comes during a later frame, and the locals it captures by reference live
    // until the wait ends.
    bool heard = false;
    ClientUtils::LoadText("level/1.json", Net::WebUtils::TextCallback([&](const std::optional<std::string>& t) {
                              text = t;
                              heard = true;
                          }));
    ASSERT_TRUE(Testing::RunFramesUntil(player(), [&] { return heard; }));
    EXPECT_EQ(text, "{\"stars\": 3}");

    std::optional<Net::WebUtils::Bytes> bytes;
    heard = false;
    ClientUtils::LoadBytes("level/1.json", Net::WebUtils::BytesCallback([&](const std::optional<Net::WebUtils::Bytes>& b) {
                               bytes = b;
                               heard = true;
                           }));
    ASSERT_TRUE(Testing::RunFramesUntil(player(), [&] { return heard; }));
    ASSERT_TRUE(bytes);
    // The 12 ASCII characters of {"stars": 3} are one byte each.
    EXPECT_EQ(bytes->size(), 12u);

    heard = false;
    // text still holds the content of the first load, so finding std::nullopt afterwards proves
    // that the callback delivered it.
    ClientUtils::LoadText("level/none.json", Net::WebUtils::TextCallback([&](const std::optional<std::string>& t) {
                              text = t;
                              heard = true;
                          }));
    ASSERT_TRUE(Testing::RunFramesUntil(player(), [&] { return heard; }));
    EXPECT_EQ(text, std::nullopt) << "a missing file";
}

TEST_F(ClientLoadTest, AFailingLoadCallbackIsReportedWithTheFileName) {
    ClientUtils::WriteTextFile("a.txt", "a");
    int calls = 0;
    ClientUtils::LoadText("a.txt", Net::WebUtils::TextCallback([&](const std::optional<std::string>&) {
                              // Counted before the throw, so that the wait below can see both
                              // callbacks. The exceptions must be caught on the way, or they would
                              // come out of the frame loop instead of being logged with the file
                              // name.
                              ++calls;
                              throw std::runtime_error("game code failed");
                          }));
    ClientUtils::LoadBytes("a.txt", Net::WebUtils::BytesCallback([&](const std::optional<Net::WebUtils::Bytes>&) {
                               ++calls;
                               throw std::runtime_error("game code failed");
                           }));
    ASSERT_TRUE(Testing::RunFramesUntil(player(), [&] { return calls == 2; }));
    EXPECT_TRUE(capture->Contains(VeskLogType::Error, "GetText Callback Error : a.txt"));
    EXPECT_TRUE(capture->Contains(VeskLogType::Error, "GetBytes Callback Error : a.txt"));
}

TEST_F(ClientUtilsTest, RotateTurnsAtAHundredDegreesASecond) {
    auto go = Engine::GameObject::Create("spinner");
    go->transform().setLocalEulerAngles({10, 20, 0});
    auto rotate = go->AddComponent<Rotate>();
    // A quarter second at 100 degrees a second adds 25, so y goes from 20 to 45. The two further
    // steps add 50 and give 95, while x keeps its 10.
    StepFrames(1, 0.25f);
    EXPECT_NEAR(rotate->angle.y, 45, 1e-3f) << "from its Euler angles before the first frame, plus 25";
    EXPECT_NEAR(rotate->angle.x, 10, 1e-3f);
    StepFrames(2, 0.25f);
    EXPECT_NEAR(rotate->angle.y, 95, 1e-3f);
    EXPECT_NEAR(go->transform().eulerAngles().y, 95, 1e-2f);
}

} // namespace
} // namespace Tech::Vesk::Client::Utils
