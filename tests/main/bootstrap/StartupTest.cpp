/*
 * Runs the start-up component on a copy of the example package and judges it by the engine log,
 * the scene objects and the loaded bundles. Creating the component starts the framework and the
 * platform services; the frames after that load the metadata, the code module and four bundles in
 * a fixed order, then put up UpdateView, which takes over the bundles while the start-up object
 * goes away. The failure tests break one file and check where the sequence stops. Files must be
 * changed before the component is created or frames run, since each step reads its file as it
 * comes to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BootstrapFiles.h"
#include "StartupFixture.h"
#include "main/platform/FakeQuonSdk.h"
#include "client/core/VeskEngine.h"
#include "client/core/VeskEngineCom.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleBuilder.h"
#include "engine/ComponentRegistry.h"
#include "engine/CrashReportPlugin.h"
#include "engine/EventSystem.h"
#include "engine/PushPlugin.h"
#include "engine/StandaloneInputModule.h"
#include "lite/client_utils/ZipUtils.h"
#include "lite/core/TypeRegistry.h"
#include "main/bootstrap/AssemblyDefine.h"
#include "main/bootstrap/HotUpdateRuntime.h"
#include "main/platform/AndroidQuonPlatformSDK.h"
#include "main/platform/DebugPlatformSDK.h"
#include "main/platform/JPushHelper.h"
#include "main/platform/PlatformManager.h"

namespace Tech::Vesk::Bootstrap {
namespace {

using Engine::LogSeverity;

// Opens each line that Startup itself logs, so searching for it separates those lines from the
// framework's and the module's.
const std::string kTag = "<color=cyan>[Startup]</color> ";

// The component of "UpdateView" whose type the hot-update module registered.
std::shared_ptr<Engine::Component> updateViewComponent(const std::shared_ptr<Engine::GameObject>& view) {
    // A missing view gives null instead of a crash, so the caller's expectation reports it.
    if (!view) return nullptr;
    // The lookup goes by registered name, which spares this test from needing the C++ type that
    // the module brings along.
    for (const auto& c : view->components())
        if (Engine::ComponentRegistry::NameOf(*c) == "UpdateView") return c;
    return nullptr;
}

// Keeps the engine's order, which the tests compare with the order of loading.
std::vector<std::string> loadedBundleNames() {
    std::vector<std::string> names;
    for (const auto& b : Engine::AssetBundle::GetAllLoadedAssetBundles()) names.push_back(b->name());
    return names;
}

class StartupTest : public Testing::StartupFixture {};

TEST_F(StartupTest, StartupLinesComeInOrderAndUpdateViewTakesTheBundles) {
    // Frame 1 shows the screen; its own frames begin with the next one.
    RunStartup(4);
    // Builds the full list: the opening line, one line for each metadata name in the order of
    // AOTMetaAssemblyNames, then the module. Comparing whole lists also catches extra, missing and
    // swapped lines.
    std::vector<std::string> expected{kTag + "================ Game Startup ================"};
    for (const auto name : AssemblyDefine::AOTMetaAssemblyNames)
        expected.push_back(kTag + "LoadMetadataForAOTAssembly " + std::string(name) + ": Ok");
    expected.push_back(kTag + "LoadAssembly Assembly-Update");
    EXPECT_EQ(linesWith(kTag), expected);

    // The framework's banner does not carry the Startup tag, so the list above leaves it out and
    // its place is checked by index.
    const auto banner = linesWith("Vesk Game Engine");
    ASSERT_EQ(banner.size(), 1u);
    const auto lines = engineLog().lines();
    // Gives lines.size() for a text that is not found. A missing left side therefore fails the
    // less-than checks, but a missing right side would pass them, so the banner and the "took the
    // bundles" line are also checked on their own.
    auto indexOf = [&](std::string_view part) {
        return std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text.find(part) != std::string::npos; }) -
               lines.begin();
    };
    EXPECT_LT(indexOf("Game Startup"), indexOf("Vesk Game Engine"));
    EXPECT_LT(indexOf("LoadAssembly Assembly-Update"), indexOf("UpdateView took the bundles"));
    EXPECT_EQ(linesWith("UpdateView took the bundles"),
              std::vector<std::string>{"[INFO]  UpdateView took the bundles " + std::string(Startup::TextBundle) +
                                       ", font, ui_common_init, update"});
    // Four frames were run and the first only shows the screen, which leaves 4 - 1 = 3 frames of
    // its own.
    EXPECT_EQ(linesWith("UpdateView frame").size(), 3u);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const auto& l) { return l.severity == LogSeverity::Error; }));

    const auto view = updateView();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(updateViewComponent(view), nullptr);
    EXPECT_EQ(Engine::GameObject::Find("Startup"), nullptr) << "the start-up object destroys itself";
    EXPECT_EQ(loadedBundleNames(), (std::vector<std::string>{std::string(Startup::TextBundle), "font", "ui_common_init", "update"}));
    EXPECT_TRUE(Startup::IsDllLoaded());
}

TEST_F(StartupTest, CreationStartsTheFrameworkAndThePlatformServices) {
    // No frame is stepped in this test, so what is found below was set up by creating the
    // component alone.
    CreateStartup();
    EXPECT_EQ(Engine::Object::FindObjectsOfType<Client::VeskEngineCom>().size(), 1u);
    EXPECT_EQ(Engine::QualitySettings::vSyncCount(), 0);
    // Compared with the rate the screen reports, not with a fixed number, so the check holds for
    // whatever display the engine simulates.
    EXPECT_EQ(Engine::Application::targetFrameRate(), Engine::Screen::refreshRate());
    const auto events = Engine::GameObject::Find("EventSystem");
    ASSERT_NE(events, nullptr);
    EXPECT_NE(events->GetComponent<Engine::EventSystem>(), nullptr);
    EXPECT_NE(events->GetComponent<Engine::StandaloneInputModule>(), nullptr);
    EXPECT_TRUE(events->survivesSceneLoad());
    EXPECT_NE(std::dynamic_pointer_cast<Platform::DebugPlatformSDK>(Platform::PlatformManager::PlatformSDK()), nullptr);
    EXPECT_NE(Engine::GameObject::Find("JPushHelper"), nullptr);
    EXPECT_TRUE(Engine::PushPlugin::calls().empty()) << "the debug channel never reaches the push service";
    ASSERT_EQ(Engine::CrashReportPlugin::calls().size(), 3u);
    EXPECT_EQ(Engine::CrashReportPlugin::calls()[0].method, "InitWithAppId");
    EXPECT_FALSE(Startup::IsDllLoaded()) << "code loads before the first frame, not at creation";
}

TEST_F(StartupTest, ExistingEventSystemIsKept) {
    // The object has a different name on purpose: start-up must notice the existing component by
    // its type. Finding no object called "EventSystem" afterwards shows that none was added.
    const auto own = Engine::GameObject::Create("MyEvents");
    own->AddComponent<Engine::EventSystem>();
    CreateStartup();
    EXPECT_EQ(Engine::GameObject::Find("EventSystem"), nullptr);
    EXPECT_EQ(Engine::Object::FindObjectsOfType<Engine::EventSystem>().size(), 1u);
}

TEST_F(StartupTest, ModuleTypesAreFoundByTheEngineByNameAndByTheFramework) {
    // One frame is enough, because the code module is loaded before the first frame ends.
    RunStartup(1);
    EXPECT_TRUE(Engine::ComponentRegistry::Contains("UpdateView"));
    EXPECT_NE(Engine::ComponentRegistry::FindField("UpdateView", "title"), nullptr);
    // The framework knows the type by its name with the namespace, "Game.UpdateView", while the
    // engine's registry uses the short "UpdateView".
    const auto* type = Reflection::TypeRegistry::FindByName("Game.UpdateView");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->ShortName(), "UpdateView");
    EXPECT_TRUE(type->IsA<Engine::Component>());
    const auto& runtime = HotUpdateRuntime::Current();
    ASSERT_EQ(runtime.modules().size(), 1u);
    EXPECT_EQ(runtime.modules()[0].name, "Assembly-Update");
}

struct MissingBundle {
    const char* name;
    // How many bundles come earlier in the loading order. For "ui_common_init" that is 2, the text
    // bundle and "font".
    int loadedBefore;
};

class StartupMissingBundleTest : public StartupTest, public ::testing::WithParamInterface<MissingBundle> {};

TEST_P(StartupMissingBundleTest, ErrorNamesThePathTriedAndStartupStopsThere) {
    // "text" is a label for Startup::TextBundle, while the other labels are the bundle names
    // themselves. Making one side a std::string compares the characters, not the pointers.
    const std::string name = GetParam().name == std::string("text") ? std::string(Startup::TextBundle) : GetParam().name;
    std::filesystem::remove(bundle(name));
    RunStartup();
    EXPECT_TRUE(engineLog().Contains(LogSeverity::Error, kTag + "Cannot load bundle " + name + " from " + bundle(name).string()))
        << name;
    EXPECT_EQ(loadedBundleNames().size(), static_cast<std::size_t>(GetParam().loadedBefore)) << "the bundles before stay loaded";
    EXPECT_EQ(updateView(), nullptr);
    EXPECT_NE(Engine::GameObject::Find("Startup"), nullptr) << "the start-up object remains";
}

INSTANTIATE_TEST_SUITE_P(Bundles, StartupMissingBundleTest,
                         ::testing::Values(MissingBundle{"text", 0}, MissingBundle{"font", 1},
                                           MissingBundle{"ui_common_init", 2}, MissingBundle{"update", 3}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(StartupTest, UpdateBundleWithoutTheScreenIsReported) {
    // Replaces the bundle with a valid one that holds just a text asset. Loading it succeeds, so
    // all 4 bundles are counted, and the failure comes one step later, when UpdateView is looked
    // up in it.
    Engine::AssetBundleBuilder builder("update");
    std::string error;
    ASSERT_TRUE(builder.Add({"notes", "TextAsset", "notes.txt", {'h', 'i'}, {}, {}, {}}, error)) << error;
    ASSERT_TRUE(builder.Write(bundle("update"), error)) << error;
    RunStartup();
    EXPECT_TRUE(engineLog().Contains(LogSeverity::Error, kTag + "Cannot load asset UpdateView from update"));
    EXPECT_EQ(loadedBundleNames().size(), 4u);
    EXPECT_NE(Engine::GameObject::Find("Startup"), nullptr);
}

TEST_F(StartupTest, SecondStartupInOneProcessStartsNoSecondEngineAndLoadsNoCodeAgain) {
    RunStartup();
    const auto firstView = updateView();
    // Without this the lines of the first run would be counted too, and the checks for absent
    // lines would fail.
    engineLog().Clear();
    RunStartup();
    EXPECT_EQ(Engine::Object::FindObjectsOfType<Client::VeskEngineCom>().size(), 1u);
    EXPECT_TRUE(linesWith("Vesk Game Engine").empty());
    EXPECT_TRUE(linesWith("LoadMetadataForAOTAssembly").empty());
    EXPECT_TRUE(linesWith("LoadAssembly").empty());
    EXPECT_EQ(HotUpdateRuntime::Current().modules().size(), 1u);
    // The first screen still owns the bundles, so the second start-up stops at the first one.
    EXPECT_EQ(linesWith(kTag + "Cannot load bundle " + std::string(Startup::TextBundle)).size(), 1u);
    // The same object as before: the second start-up neither replaced the first screen nor removed
    // it.
    EXPECT_EQ(updateView(), firstView);
}

TEST_F(StartupTest, DownloadedModuleIsLoadedInsteadOfThePackagedOne) {
    // Must be read before the next line overwrites the packaged file.
    const auto good = readBytes(module());
    // With the packaged module damaged, start-up can succeed only if it takes the downloaded copy.
    writeBytes(module(), tamperedModule());
    writeBytes(dataPath() / "dlls/android/Assembly-Update.dll.bytes", good);
    RunStartup();
    EXPECT_NE(updateView(), nullptr);
    EXPECT_TRUE(linesWith("Cannot load").empty());
}

TEST_F(StartupTest, TamperedDownloadIsRefusedAndThePackagedModuleIsNotUsedInItsPlace) {
    const auto download = dataPath() / "dlls/android/Assembly-Update.dll.bytes";
    // The packaged module stays intact, so falling back to it would have worked and put up
    // UpdateView. Its absence below shows that a refused download ends the start-up.
    writeBytes(download, tamperedModule());
    RunStartup();
    const auto errors = linesWith("Cannot load the code module");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Cannot load the code module: its signature does not match its bytes: the file was changed "
                             "or damaged after it was signed (read from " + download.string() + "); this downloaded copy "
                             "replaces the packaged module, which is not loaded in its place"),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(updateView(), nullptr);
    EXPECT_TRUE(loadedBundleNames().empty()) << "nothing after the refused module runs";
    EXPECT_TRUE(HotUpdateRuntime::Current().modules().empty());
}

TEST_F(StartupTest, MissingModuleIsReportedWithThePathTried) {
    // No download is written here, so the path in the message has to be the packaged one.
    std::filesystem::remove(module());
    RunStartup();
    EXPECT_TRUE(engineLog().Contains(LogSeverity::Error, "Cannot load the code module: the module file is empty or missing "
                                                         "(read from " + module().string() + ")"));
    EXPECT_EQ(updateView(), nullptr);
}

TEST_F(StartupTest, MissingMetadataIsOnlyLoggedUnlessTheModuleNeedsIt) {
    // Missing metadata gives the result "Empty" at Info severity and loading goes on. It becomes
    // an error only when the module turns out to be built against that library, as the next test
    // shows.
    std::filesystem::remove(packaged("dlls/android/Vesk.Tween.dll.bytes"));
    RunStartup();
    EXPECT_TRUE(engineLog().Contains(LogSeverity::Info, kTag + "LoadMetadataForAOTAssembly Vesk.Tween.dll: Empty"));
    EXPECT_NE(updateView(), nullptr) << "the update module does not use the tweening package";
}

TEST_F(StartupTest, ModuleIsRefusedWhenMetadataItNeedsIsMissing) {
    // Two lines result: the metadata step logs "Empty" and carries on, then the module is refused
    // because it depends on this library. The error names the library to load first.
    std::filesystem::remove(packaged("dlls/android/VeskClient.dll.bytes"));
    RunStartup();
    EXPECT_TRUE(engineLog().Contains(LogSeverity::Info, kTag + "LoadMetadataForAOTAssembly VeskClient.dll: Empty"));
    EXPECT_TRUE(engineLog().Contains(LogSeverity::Error, "Cannot load the code module Assembly-Update: it is built against "
                                                         "VeskClient.dll, whose metadata is not loaded: load it first"));
    EXPECT_EQ(updateView(), nullptr);
}

TEST_F(StartupTest, MetadataOfAnotherBuildIsLoggedWithItsCode) {
    // Goes into the data folder, where it takes precedence over the packaged metadata. The text is
    // well formed and names the right module but a different compiler and standard library, hence
    // AbiMismatch and not Empty.
    Testing::WriteTestFile(dataPath() / "dlls/android/Engine.Json.dll.bytes",
                           "vesk-aot-metadata 1\nmodule Engine.Json.dll\ncompiler gcc 1\nstdlib x\ninterface 1\n");
    RunStartup();
    EXPECT_TRUE(engineLog().Contains(LogSeverity::Info, kTag + "LoadMetadataForAOTAssembly Engine.Json.dll: AbiMismatch"));
    EXPECT_NE(updateView(), nullptr);
}

class StartupIOSTest : public Testing::StartupFixture {
protected:
    Engine::Platform platform() const override { return Engine::Platform::IOS; }
};

TEST_F(StartupIOSTest, IOSReadsItsOwnCodeAndBundleFolders) {
    // With the android folders gone, a start-up that still looked there would stop before showing
    // UpdateView.
    std::filesystem::remove_all(packaged("dlls/android"));
    std::filesystem::remove_all(packaged("assetbundles/android"));
    RunStartup();
    EXPECT_NE(updateView(), nullptr);
}

// The package as one archive, as an Android application's is.
class StartupArchiveTest : public Testing::StartupFixture {
protected:
    void ConfigurePlayer(Engine::PlayerConfig& config) override {
        // Keeps the base fixture's setting that URLs are only logged; an override that skipped
        // this call would lose it.
        StartupFixture::ConfigurePlayer(config);
        archive = folder() / "game.apk";
        // The folder has to exist before the archive can be written into it.
        std::filesystem::create_directories(folder());
        // Puts the package's files under "assets/", the directory in which an Android application
        // archive keeps them.
        Utils::ZipUtils::Create(archive.string(),
                                [](Utils::ZipArchive* zip) { Utils::ZipUtils::AddDir(zip, VESK_EXAMPLE_PACKAGE, "assets/"); });
        // Set while the player is still being configured, so the engine starts with the archive as
        // its package.
        config.packagePath = archive;
    }
    std::filesystem::path archive;
};

TEST_F(StartupArchiveTest, StartupReadsCodeAndBundlesFromThePackageArchive) {
    RunStartup();
    EXPECT_NE(updateView(), nullptr);
    EXPECT_TRUE(linesWith("Cannot load").empty());
}

// The Android publisher channel, against a fake SDK.
class StartupAndroidChannelTest : public Testing::StartupFixture {
protected:
    void SetUp() override {
        // Has to come first, since the base prepares the folders and the engine that the next
        // lines rely on.
        StartupFixture::SetUp();
        // Selects the publisher channel; without a fitting configuration the channel is "debug"
        // and the debug SDK is used, as in the creation test above.
        Testing::WriteTestFile(dataPath() / "platform_config", "android_quon_test\n");
        // Installed before the test creates the start-up component, because the real SDK class
        // looks for its Java side during creation.
        sdk = Testing::FakeQuonClass::Install();
    }
    std::shared_ptr<Testing::FakeQuonClass> sdk;
};

TEST_F(StartupAndroidChannelTest, SdkPushAndCrashReportsStartInOrder) {
    CreateStartup();
    EXPECT_NE(std::dynamic_pointer_cast<Platform::AndroidQuonPlatformSDK>(Platform::PlatformManager::PlatformSDK()), nullptr);
    EXPECT_EQ(sdk->bridge->calls(), std::vector<std::string>{"SetCallBack(Proxy)"});
    // Each service records its calls in a list of its own, so the order is compared within a
    // service. "Init" comes after the debug and consent settings and passes the name of the scene
    // object JPushHelper.
    EXPECT_EQ(Engine::PushPlugin::calls(),
              (std::vector<Engine::PluginCall>{{"SetDebug", {"true"}}, {"SetAuth", {"true"}}, {"Init", {"JPushHelper"}}}));
    EXPECT_EQ(Engine::CrashReportPlugin::calls(),
              (std::vector<Engine::PluginCall>{{"InitWithAppId", {std::string(Platform::BuglyHelper::BuglyAppId)}},
                                               {"EnableExceptionHandler", {}},
                                               {"SetUserId", {""}}}));
    StepFrames(2);
    EXPECT_NE(updateView(), nullptr);
}

} // namespace
} // namespace Tech::Vesk::Bootstrap
