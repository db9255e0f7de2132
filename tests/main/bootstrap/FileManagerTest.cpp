/*
 * Checks in which order a file manager searches its roots and what it returns when a file is
 * nowhere: the data folder comes first, then the map folder inside it, then the package. The tests
 * put small files under these roots and ask the shared FileManager for paths, texts or bytes.
 * Derived fixtures switch the platform or make the package an archive by overriding what the base
 * fixture provides. The digest helpers are checked against known MD5 values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BootstrapFiles.h"
#include "common/EngineFixture.h"
#include "lite/client_utils/ZipUtils.h"
#include "main/bootstrap/FileManager.h"

namespace Tech::Vesk::Bootstrap {
namespace {

using Testing::WriteTestFile;

class FileManagerTest : public Testing::EngineFixture {
protected:
    std::shared_ptr<FileManager> files() { return FileManager::Instance(); }
    // Keeps a missing file apart from an empty one, which would both read as "" otherwise.
    std::string text(const std::optional<std::vector<uint8_t>>& bytes) {
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
    }
};

TEST_F(FileManagerTest, RootsAreThePackageTheDataFolderAndItsMapCache) {
    EXPECT_EQ(files()->GetReadOnlyPath(), packagePath().string() + "/");
    EXPECT_EQ(files()->GetWriteablePath(), dataPath().string() + "/");
    EXPECT_EQ(files()->GetMapCachePath(), dataPath().string() + "/map/");
    EXPECT_EQ(FileManager::Instance(), files());
}

TEST_F(FileManagerTest, DownloadedCopyOverridesTheMapCacheWhichOverridesThePackage) {
    struct Case {
        bool data, map, package;
        std::string expected;
    };
    const Case cases[] = {
        {true, true, true, "data"}, {false, true, true, "map"}, {false, false, true, "package"}, {false, false, false, ""}};
    // Each case gets a file name of its own; the files of earlier cases stay on disk and would
    // answer for later ones.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "config/case" + std::to_string(n++) + ".txt";
        if (c.data) WriteTestFile(dataPath() / name, "data");
        if (c.map) WriteTestFile(dataPath() / "map" / name, "map");
        if (c.package) WriteTestFile(packagePath() / name, "package");
        EXPECT_EQ(files()->ReadAllText(name), c.expected) << name;
        // ReadAllText gives "" for a missing file while ReadAllBytes gives no value, hence the two
        // expectations.
        EXPECT_EQ(text(files()->ReadAllBytes(name)), c.expected.empty() ? "<none>" : c.expected) << name;
    }
    // A file that is nowhere reads as nothing, without a complaint.
    EXPECT_TRUE(engineLog().lines().empty());
}

TEST_F(FileManagerTest, FullPathNamesTheRootThatWouldBeRead) {
    WriteTestFile(dataPath() / "map" / "a.txt", "map");
    EXPECT_EQ(files()->GetFullPath("a.txt"), dataPath().string() + "/map/a.txt");
    // b.txt exists nowhere: the package path is the fallback and does not prove that the file is
    // there.
    EXPECT_EQ(files()->GetFullPath("b.txt"), packagePath().string() + "/b.txt");
}

TEST_F(FileManagerTest, BundleWithoutDownloadedCopyIsThePackagePath) {
    EXPECT_EQ(files()->GetBundleFullPath("font"), packagePath().string() + "/assetbundles/android/assets/font");
    // Copies are added from the weakest root to the strongest, so each new one must change the
    // answer.
    WriteTestFile(dataPath() / "map/assetbundles/android/assets/font", "bundle");
    EXPECT_EQ(files()->GetBundleFullPath("font"), dataPath().string() + "/map/assetbundles/android/assets/font");
    WriteTestFile(dataPath() / "assetbundles/android/assets/font", "bundle");
    EXPECT_EQ(files()->GetBundleFullPath("font"), dataPath().string() + "/assetbundles/android/assets/font");
}

TEST_F(FileManagerTest, TextLosesItsUtf8ByteOrderMark) {
    // The escape \xBF ends before "hello" only because h is no hex digit; a text starting with a
    // digit or a letter from a to f would be drawn into it.
    WriteTestFile(packagePath() / "bom.txt", "\xEF\xBB\xBFhello");
    EXPECT_EQ(files()->ReadAllText("bom.txt"), "hello");
}

TEST_F(FileManagerTest, DigestsAreLowerCaseHex) {
    const std::vector<uint8_t> two{0x0A, 0xFF};
    EXPECT_EQ(FileManager::FormatBytes(two), "0aff");
    EXPECT_EQ(FileManager::GetBytesMD5({}), "d41d8cd98f00b204e9800998ecf8427e");
    WriteTestFile(dataPath() / "abc.txt", "abc");
    EXPECT_EQ(FileManager::GetFileMD5((dataPath() / "abc.txt").string()), "900150983cd24fb0d6963f7d28e17f72");
    std::istringstream stream("abc");
    // One character is consumed first, yet the digest is that of the whole "abc", so GetStreamMD5
    // must start from the beginning of the stream and not from its current position.
    stream.get();
    EXPECT_EQ(FileManager::GetStreamMD5(stream), "900150983cd24fb0d6963f7d28e17f72");
    // Unlike the read functions, a digest of a missing file throws.
    EXPECT_THROW(FileManager::GetFileMD5((dataPath() / "missing").string()), std::runtime_error);
}

class FileManagerIOSTest : public FileManagerTest {
protected:
    Engine::Platform platform() const override { return Engine::Platform::IOS; }
};

TEST_F(FileManagerIOSTest, BundlesOfIOSLieUnderTheirLowerCasePlatform) {
    EXPECT_EQ(files()->GetBundleFullPath("font"), packagePath().string() + "/assetbundles/ios/assets/font");
}

// A package that is an archive, as an Android application's is.
class FileManagerArchiveTest : public FileManagerTest {
protected:
    void ConfigurePlayer(Engine::PlayerConfig& config) override {
        archive = folder() / "game.apk";
        std::filesystem::create_directories(folder());
        Utils::ZipUtils::Create(archive.string(), [](Utils::ZipArchive* zip) {
            // Entries under assets/ are read by the rest of their name, here "platform_config".
            Utils::ZipUtils::Add(zip, "assets/platform_config", std::string_view("android_quon_store\n"));
            Utils::ZipUtils::Add(zip, "classes.dex", std::string_view("dex"));
        });
        config.packagePath = archive;
    }
    std::filesystem::path archive;
};

TEST_F(FileManagerArchiveTest, PackageArchiveIsReadThroughJarPaths) {
    EXPECT_EQ(files()->GetReadOnlyPath(), "jar:file://" + archive.string() + "!/assets/");
    EXPECT_EQ(files()->ReadAllText("platform_config"), "android_quon_store\n");
    EXPECT_EQ(text(files()->ReadAllBytes("platform_config")), "android_quon_store\n");
    EXPECT_EQ(files()->ReadAllText("missing"), "");
    EXPECT_EQ(files()->GetBundleFullPath("font"), "jar:file://" + archive.string() + "!/assets/assetbundles/android/assets/font");
}

class FileManagerDamagedArchiveTest : public FileManagerArchiveTest {
protected:
    void ConfigurePlayer(Engine::PlayerConfig& config) override {
        // The base runs first because it sets archive and the package path; the text then
        // overwrites the zip file at the same path.
        FileManagerArchiveTest::ConfigurePlayer(config);
        WriteTestFile(archive, "this is no zip archive");
    }
};

TEST_F(FileManagerDamagedArchiveTest, UnreadablePackageIsLoggedAndReadsAsNothing) {
    const std::string path = "jar:file://" + archive.string() + "!/assets/platform_config";
    // The same damage is logged as a warning for a text read and as an error for a byte read;
    // neither throws.
    EXPECT_EQ(files()->ReadAllText("platform_config"), "");
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Warning,
                                     "<color=cyan>[FileManager]</color> Read text " + path + " error **** "));
    EXPECT_EQ(files()->ReadAllBytes("platform_config"), std::nullopt);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error,
                                     "<color=cyan>[FileManager]</color> Read bytes " + path + " error **** "));
}

} // namespace
} // namespace Tech::Vesk::Bootstrap
