/*
 * Loads the platform configuration from small files the tests write and checks which channel and
 * platform flags come out. The parameterized cases pair an engine platform with a file text: the
 * fixture reports that platform, the test writes the file into the package folder, loads it and
 * compares the getters. The plain tests cover the folder name for asset bundles, a second file in
 * the data folder and the store address. A file has to be in place before LoadPlatformConfig is
 * called.
 */
#include <gtest/gtest.h>

#include <string>

#include "BootstrapFiles.h"
#include "common/EngineFixture.h"
#include "main/bootstrap/PlatformUtil.h"

namespace Tech::Vesk::Bootstrap {
namespace {

struct ConfigCase {
    const char* name;
    Engine::Platform platform;
    const char* config;  // null: no file
    std::string channel;
    bool androidQuon;
    bool iosQuon;
};

// googletest finds this by argument-dependent lookup and shows the case name in failure messages
// in place of the struct's raw bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

class PlatformConfigTest : public Testing::EngineFixture, public ::testing::WithParamInterface<ConfigCase> {
protected:
    // GetParam works this early because googletest sets the parameter before it constructs the
    // test object.
    Engine::Platform platform() const override { return GetParam().platform; }
};

TEST_P(PlatformConfigTest, ChannelFollowsTheConfigurationAndThePlatform) {
    const ConfigCase& c = GetParam();
    // An empty text is not null, so it still writes a file: "EmptyFile" and "NoFile" are different
    // inputs that both end as "debug".
    if (c.config) Testing::WriteTestFile(packagePath() / "platform_config", c.config);
    // Also fails if a channel loaded by an earlier test were still in effect.
    EXPECT_TRUE(PlatformUtil::IsDebugPlatform()) << "before loading";
    PlatformUtil::LoadPlatformConfig();
    EXPECT_EQ(PlatformUtil::GetChannel(), c.channel);
    EXPECT_EQ(PlatformUtil::IsAndroidQuonPlatform(), c.androidQuon);
    EXPECT_EQ(PlatformUtil::IsIOSQuonPlatform(), c.iosQuon);
    EXPECT_EQ(PlatformUtil::IsDebugPlatform(), c.channel == "debug");
}

// The text has to fit the platform: "android_quon_store" is kept on Android but becomes "debug" on
// IOS. Line ends are cut off, so "ios_quon_appstore\n\n" gives "ios_quon_appstore".
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformConfigTest,
    ::testing::Values(
        ConfigCase{"AndroidStore", Engine::Platform::Android, "android_quon_store\r\n", "android_quon_store", true, false},
        ConfigCase{"AndroidConfigOnIOS", Engine::Platform::IOS, "android_quon_store\r\n", "debug", false, false},
        ConfigCase{"IOSStore", Engine::Platform::IOS, "ios_quon_appstore\n\n", "ios_quon_appstore", false, true},
        ConfigCase{"IOSConfigOnAndroid", Engine::Platform::Android, "ios_quon_appstore", "debug", false, false},
        ConfigCase{"OtherChannel", Engine::Platform::Android, "beta\n", "debug", false, false},
        ConfigCase{"EmptyFile", Engine::Platform::Android, "", "debug", false, false},
        ConfigCase{"NoFile", Engine::Platform::Android, nullptr, "debug", false, false},
        ConfigCase{"WindowsCountsAsAndroid", Engine::Platform::Win, "android_quon_pc", "android_quon_pc", true, false}),
    [](const auto& tp) { return std::string(tp.param.name); });

class PlatformUtilTest : public Testing::EngineFixture {};

TEST_F(PlatformUtilTest, OnlyTheIPhonePlayerIsIOS) {
    EXPECT_EQ(PlatformUtil::GetPlatformForAssetBundles(Engine::Platform::IOS), "iOS");
    for (auto p : {Engine::Platform::Android, Engine::Platform::Win, Engine::Platform::Mac})
        EXPECT_EQ(PlatformUtil::GetPlatformForAssetBundles(p), "Android");
    EXPECT_EQ(PlatformUtil::GetPlatformName(), "Android");
}

TEST_F(PlatformUtilTest, DownloadedConfigurationOverridesThePackagedOne) {
    Testing::WriteTestFile(packagePath() / "platform_config", "android_quon_store");
    // Both files exist and name different channels, so the result shows which one was read.
    Testing::WriteTestFile(dataPath() / "platform_config", "android_quon_beta\r\n");
    PlatformUtil::LoadPlatformConfig();
    EXPECT_EQ(PlatformUtil::PlatformConfig(), "android_quon_beta");
}

TEST_F(PlatformUtilTest, StoreUrlIsTheBuildSetting) { EXPECT_TRUE(PlatformUtil::StoreUrl.starts_with("http")); }

} // namespace
} // namespace Tech::Vesk::Bootstrap
