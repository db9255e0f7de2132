/*
 * Tests how PlatformManager picks an SDK and what the debug and iOS implementations do with their
 * callbacks. The choice depends on both the loaded channel and the running platform, falls back to
 * the debug SDK, and is made at the first read, so a test has to load its channel before asking
 * for the SDK.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "PlatformFixture.h"
#include "main/platform/AndroidQuonPlatformSDK.h"
#include "main/platform/DebugPlatformSDK.h"
#include "main/platform/IOSQuonPlatformSDK.h"
#include "main/platform/PlatformManager.h"

namespace Tech::Vesk::Platform {
namespace {

// The cast yields null for a different implementation and also for a null pointer, so true means
// an SDK exists and is of type T.
template <class T>
bool is(const std::shared_ptr<PlatformSDK>& sdk) {
    return std::dynamic_pointer_cast<T>(sdk) != nullptr;
}

class PlatformManagerTest : public Testing::PlatformFixture {};

TEST_F(PlatformManagerTest, FirstReadChoosesAndLaterReadsGetTheSameObject) {
    const auto first = PlatformManager::PlatformSDK();
    EXPECT_TRUE(is<DebugPlatformSDK>(first)) << "no configuration loaded yet";
    // This channel would select the Android bridge if it were loaded before the first read, as the
    // next test shows; here it comes too late to matter.
    LoadChannel("android_quon_store");
    EXPECT_EQ(PlatformManager::PlatformSDK(), first) << "the choice stays";
}

TEST_F(PlatformManagerTest, AndroidChannelOnAndroidChoosesTheAndroidBridge) {
    LoadChannel("android_quon_store");
    EXPECT_TRUE(is<AndroidQuonPlatformSDK>(PlatformManager::PlatformSDK()));
}

TEST_F(PlatformManagerTest, OtherChannelsChooseTheDebugSdk) {
    LoadChannel("beta");
    EXPECT_TRUE(is<DebugPlatformSDK>(PlatformManager::PlatformSDK()));
}

TEST_F(PlatformManagerTest, RestartDelayIsForGameCode) {
    EXPECT_EQ(PlatformManager::RestartDelay(), 60000);
    EXPECT_EQ(PlatformManager::DefaultDelay, 60000);
    EXPECT_EQ(PlatformManager::ExtendDelay, 600000);
    PlatformManager::SetRestartDelay(PlatformManager::ExtendDelay);
    EXPECT_EQ(PlatformManager::RestartDelay(), 600000);
}

// Overrides the platform the engine is started with, so the same channel names can be tried on
// iOS.
class PlatformManagerIOSTest : public Testing::PlatformFixture {
protected:
    Engine::Platform platform() const override { return Engine::Platform::IOS; }
};

// A channel meant for the other platform does not select its bridge; the debug SDK is used
// instead.
TEST_F(PlatformManagerIOSTest, AndroidChannelOnIOSChoosesTheDebugSdk) {
    LoadChannel("android_quon_store");
    EXPECT_TRUE(is<DebugPlatformSDK>(PlatformManager::PlatformSDK()));
}

TEST_F(PlatformManagerIOSTest, IOSChannelOnIOSChoosesTheIOSSdkWhichNeverCallsBack) {
    LoadChannel("ios_quon_appstore");
    const auto sdk = PlatformManager::PlatformSDK();
    ASSERT_TRUE(is<IOSQuonPlatformSDK>(sdk));
    // Drops the lines written while loading and choosing, so the empty log at the end speaks for
    // the SDK calls alone.
    engineLog().Clear();
    int calls = 0;
    sdk->Init();
    sdk->SDKInit(1, [&](bool) { ++calls; });
    sdk->SDKLogin([&](const std::string&) { ++calls; });
    sdk->SDKLogout([&](bool) { ++calls; });
    sdk->SDKSwitchAcount([&](const std::string&) { ++calls; });
    sdk->BindFacebook([&](bool) { ++calls; });
    sdk->CheckBindFacebook([&](bool) { ++calls; });
    sdk->GotoRatePage();
    // Frames are stepped so that a callback queued for the main thread would have had its chance
    // to run before the count is checked.
    StepFrames(2);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(engineLog().lines().empty());
}

class DebugPlatformSDKTest : public Testing::PlatformFixture {
protected:
    DebugPlatformSDK sdk;
};

TEST_F(DebugPlatformSDKTest, LogoutAndTheFacebookCheckSucceedBeforeReturning) {
    std::optional<bool> logout, bound;
    sdk.SDKLogout([&](bool ok) { logout = ok; });
    sdk.CheckBindFacebook([&](bool ok) { bound = ok; });
    EXPECT_EQ(logout, true);
    EXPECT_EQ(bound, true);
    // An empty callback has to be skipped: calling an empty std::function throws
    // std::bad_function_call, which would fail the test.
    sdk.SDKLogout({});
    sdk.CheckBindFacebook({});
}

// Callers on the debug SDK cannot wait for these four operations to answer, in contrast to logout
// and the Facebook check, which answer at once.
TEST_F(DebugPlatformSDKTest, InitLoginSwitchAndBindingNeverCallBack) {
    int calls = 0;
    sdk.SDKInit(0, [&](bool) { ++calls; });
    sdk.SDKLogin([&](const std::string&) { ++calls; });
    sdk.SDKSwitchAcount([&](const std::string&) { ++calls; });
    sdk.BindFacebook([&](bool) { ++calls; });
    StepFrames(2);
    EXPECT_EQ(calls, 0);
}

// The debug SDK opens the web address held in StoreUrl, where the Android one uses a market:
// address.
TEST_F(DebugPlatformSDKTest, RatePageOpensTheStoresWebPage) {
    sdk.GotoRatePage();
    EXPECT_TRUE(engineLog().Contains("Application.OpenURL " + std::string(Bootstrap::PlatformUtil::StoreUrl)));
}

} // namespace
} // namespace Tech::Vesk::Platform
