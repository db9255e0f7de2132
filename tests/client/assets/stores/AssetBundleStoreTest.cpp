/*
 * Drives AssetBundleStore through loading, reference counting, delayed unloading and the reading
 * of bundle descriptions. A loaded asset counts as a reference on its bundle, and a bundle counts
 * as one on each dependency; when the last reference goes, a wait of about 10 seconds starts
 * before the bundle unloads. The tests move time forward in seconds and compare the store's view
 * (Find, Dump) with what the engine really has loaded. Failures are expected as a null result plus
 * a log message, except for a conflicting file path, which throws.
 */
#include "client/assets/stores/AssetBundleStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/assets/AssetRefHandler.h"
#include "client/assets/stores/SceneReference.h"
#include "../AssetsFixture.h"
#include "client/core/IsAlive.h"
#include "engine/Font.h"
#include "engine/Sprite.h"
#include "engine/TextAsset.h"

namespace Tech::Vesk::Client::Assets {
namespace {

using Logger::VeskLogType;
using Testing::Asset;
using Testing::TextBytes;

class AssetBundleStoreTest : public Testing::AssetsFixture {};

struct NameCase {
    const char* given;
    const char* normal;
};

class NormalNameTest : public ::testing::TestWithParam<NameCase> {};

// The name is lowered and one ending is taken off, not more: "a.assetbundle.assetbundle" keeps its
// first ending, and ".assetbundle" alone becomes the empty name.
TEST_P(NormalNameTest, LowerCaseWithoutTheBundleEnding) {
    EXPECT_EQ(AssetBundleStore::normalAssetBundleName(GetParam().given), GetParam().normal);
}

INSTANTIATE_TEST_SUITE_P(Names, NormalNameTest,
                         ::testing::Values(NameCase{"UI_Common.AssetBundle", "ui_common"}, NameCase{"", ""},
                                           NameCase{"plain", "plain"}, NameCase{".assetbundle", ""},
                                           NameCase{"a.assetbundle.assetbundle", "a.assetbundle"}));

TEST_F(AssetBundleStoreTest, DependenciesLoadFirstAndHoldAReference) {
    AddTextBundle("b");
    AddTextBundle("a", {"b"});
    auto ref = AssetBundleStore::Load("a_text", nullptr);
    ASSERT_NE(ref, nullptr);
    EXPECT_NE(Loaded("a"), nullptr);
    EXPECT_NE(Loaded("b"), nullptr);
    const auto& bundles = Engine::AssetBundle::GetAllLoadedAssetBundles();
    ASSERT_EQ(bundles.size(), 2u);
    EXPECT_EQ(bundles[0]->name(), "b") << "the dependency loads before the bundle";
    // The dump lists holders below each bundle. A line with [AB] is another bundle that depends on
    // it, the others are assets with their reference count.
    EXPECT_THAT(AssetBundleStore::Dump(), ::testing::HasSubstr("b:\n\t[AB]a\n"));
    EXPECT_THAT(AssetBundleStore::Dump(), ::testing::HasSubstr("a:\n\ta_text (1)\n"));
    ref->Dispose();
}

TEST_F(AssetBundleStoreTest, AChainUnloadsOneLinkPerDelay) {
    AddTextBundle("c");
    AddTextBundle("b", {"c"});
    AddTextBundle("a", {"b"});
    auto ref = AssetBundleStore::Load("a_text", nullptr);
    // Moves real time off 0 so that the wait starts from an ordinary moment; a start at 0 has its
    // own test below.
    Seconds(1);
    ref->Dispose();
    EXPECT_TRUE(AssetBundleStore::Find("a")->IsWaitingToUnload());
    // The dispose came at second 1, so this reaches second 10, only 9 seconds into the wait. Two
    // more seconds pass the limit and leave room for the periodic check.
    Seconds(9);
    EXPECT_NE(Loaded("a"), nullptr) << "10 seconds have not passed yet";
    Seconds(2);
    EXPECT_EQ(Loaded("a"), nullptr);
    EXPECT_NE(Loaded("b"), nullptr) << "b starts its own wait when a lets go";
    // The wait of b began when a was unloaded, not when the asset was disposed, so a chain of
    // three needs three waits one after the other.
    Seconds(11);
    EXPECT_EQ(Loaded("b"), nullptr);
    EXPECT_NE(Loaded("c"), nullptr);
    Seconds(11);
    EXPECT_EQ(Loaded("c"), nullptr);
    EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleStoreTest, ABundleReleasedBeforeTheFirstFrameStillUnloads) {
    // Real time is 0 until the first frame; the wait must run all the same.
    AddTextBundle("a");
    // The temporary reference is disposed in the same statement, before a frame has run, so the
    // wait begins at time 0. A store that took 0 to mean "not waiting" would keep the bundle for
    // good.
    AssetBundleStore::Load("a_text", nullptr)->Dispose();
    Seconds(12);
    EXPECT_EQ(Loaded("a"), nullptr);
}

TEST_F(AssetBundleStoreTest, ARequestInsideTheWaitKeepsTheBundleWithoutReloading) {
    AddTextBundle("a");
    auto first = AssetBundleStore::Load("a_text", nullptr);
    auto bundle = Loaded("a");
    first->Dispose();
    Seconds(5);
    // The new reference does not clear the wait by itself. The flag stays until the next periodic
    // check sees that the bundle is in use again, hence the two seconds before it is tested.
    auto again = AssetBundleStore::Load("a_text", nullptr);
    EXPECT_EQ(Loaded("a"), bundle) << "not reloaded from storage";
    Seconds(2);
    EXPECT_FALSE(AssetBundleStore::Find("a")->IsWaitingToUnload()) << "the next check cancels the wait";
    // Well past the 10 seconds counted from the first dispose, which shows that the old wait was
    // dropped and not just postponed.
    Seconds(20);
    EXPECT_EQ(Loaded("a"), bundle);
    again->Dispose();
}

TEST_F(AssetBundleStoreTest, BundlesThatDependOnEachOtherLoadOnceAndStay) {
    AddTextBundle("a", {"b"});
    AddTextBundle("b", {"a"});
    // Loading a asks for b, which asks for a again. The load has to notice the bundle already in
    // progress, or it would recurse without end.
    auto ref = AssetBundleStore::Load("a_text", nullptr);
    EXPECT_EQ(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 2u);
    ref->Dispose();
    // Long enough for two full waits. Neither count falls to zero after the dispose, so no wait
    // ever starts and the pair stays until the store is cleared.
    Seconds(30);
    EXPECT_NE(Loaded("a"), nullptr) << "each holds a reference on the other";
    EXPECT_NE(Loaded("b"), nullptr);
}

TEST_F(AssetBundleStoreTest, TheFirstRequestDecidesTheCachedType) {
    AddBundle("ui", {}, {Asset("icon", "Sprite", Testing::MakePng(2, 2, Engine::Color32{1, 2, 3, 255}))});
    auto sprite = AssetBundleStore::Load("icon", Engine::AssetType::Of<Engine::Sprite>());
    ASSERT_NE(sprite, nullptr);
    // The request finds the cached Sprite instance and does not go back to the bundle for a Font,
    // so the mismatch gives null and a warning.
    EXPECT_EQ(AssetBundleStore::Load("icon", Engine::AssetType::Of<Engine::Font>()), nullptr);
    EXPECT_TRUE(log().Contains(VeskLogType::Warn, "Cannot convert icon from Sprite to expected type Font"));
    sprite->Dispose();
}

TEST_F(AssetBundleStoreTest, AStreamedSceneBundleGivesPlaceholdersAndUnloadsAtOnce) {
    // The last argument marks the bundle as a streamed scene bundle. Its assets are not read as
    // objects; the store hands out a SceneReference in their place.
    AddBundle("levels", {}, {Asset("Level1", "Scene", TextBytes("{}"))}, true);
    auto ref = AssetBundleStore::Load("Level1", nullptr);
    ASSERT_NE(ref, nullptr);
    auto placeholder = ref->AsType<SceneReference>();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_NE(Loaded("levels"), nullptr);
    // No time passes between this and the next check: a streamed bundle skips the wait and takes
    // its placeholder with it.
    ref->Dispose();
    EXPECT_EQ(Loaded("levels"), nullptr);
    EXPECT_FALSE(IsAlive(placeholder));
}

TEST_F(AssetBundleStoreTest, LoadFailuresSayWhatIsMissing) {
    EXPECT_EQ(AssetBundleStore::Load("", nullptr), nullptr);
    EXPECT_EQ(AssetBundleStore::Load("nowhere", nullptr), nullptr);
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "Cannot find AssetBundle name for resource : nowhere"));

    // Three different gaps follow. Here the asset maps to a bundle that has no known file.
    AssetBundleStore::Init({}, {{"orphan", "ghost"}});
    EXPECT_EQ(AssetBundleStore::Load("orphan", nullptr), nullptr);
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "Cannot find AssetBundle file : ghost"));

    // The bundle is described but its dependency is not, so the message about ghost is followed by
    // the failure of the bundle that needed it.
    AssetBundleStore::InitDesc(R"([{"name": "nodata", "deps": ["ghost"], "assets": ["x"]}])");
    EXPECT_EQ(AssetBundleStore::Load("x", nullptr), nullptr);
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "Cannot find AssetBundle : ghost"));
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "Load AssetBundle fail : "));

    AddTextBundle("a");
    // The bundle loads and the name exists, but not as a Sprite. That is a warning, where the
    // missing bundles above are errors.
    EXPECT_EQ(AssetBundleStore::Load("a_text", Engine::AssetType::Of<Engine::Sprite>()), nullptr);
    EXPECT_TRUE(log().Contains(VeskLogType::Warn, "Cannot find Asset : a_text in AssetBundle:a with Sprite"));
}

TEST_F(AssetBundleStoreTest, AFailedLoadCanBeRetriedOnceTheDataIsThere) {
    AssetBundleStore::InitDesc(R"([{"name": "late", "assets": ["late_text"]}])");
    EXPECT_EQ(AssetBundleStore::Load("late_text", nullptr), nullptr);
    // The bytes come in under a mixed-case name with the ending, and the description says "late";
    // both normalize to the same key. The failed attempt must leave nothing behind that would
    // block the second load.
    AssetBundleStore::AddAssetBundleBytes("Late.assetbundle", Testing::BuildBundle("late", {Asset("late_text", "TextAsset", TextBytes("ok"))}));
    auto ref = AssetBundleStore::Load("late_text", nullptr);
    ASSERT_NE(ref, nullptr);
    auto text = ref->AsType<Engine::TextAsset>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "ok");
    ref->Dispose();
}

TEST_F(AssetBundleStoreTest, BundleFilesAndThePathFinder) {
    std::filesystem::create_directories(folder());
    const auto path = (folder() / "files.bundle").string();
    Engine::AssetBundleBuilder builder("files");
    std::string error;
    ASSERT_TRUE(builder.Add(Asset("files_text", "TextAsset", TextBytes("from a file")), error));
    ASSERT_TRUE(builder.Write(path, error)) << error;

    // The path finder is asked with the normalized bundle name, and an empty string from it means
    // that there is no such file. That is why "FILES.assetbundle" is found and "other" is not.
    AssetBundleStore::Init({{"files", {}}}, {{"files_text", "files"}},
                           [&](const std::string& name) { return name == "files" ? path : std::string(); });
    EXPECT_TRUE(AssetBundleStore::HasAsset("FILES.assetbundle"));
    EXPECT_FALSE(AssetBundleStore::HasAsset("other"));
    auto ref = AssetBundleStore::Load("files_text", nullptr);
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(log().Contains(VeskLogType::Debug, "Load AssetBundle files from " + path));

    AssetBundleStore::AddAssetBundleFile("x", "x.bundle");
    // Both names normalize to "x", and a second path for a known bundle is refused with an
    // exception, so the first path stays in force.
    EXPECT_THROW(AssetBundleStore::AddAssetBundleFile("X.assetbundle", "y.bundle"), std::invalid_argument);
    // An empty name is passed over without an exception.
    AssetBundleStore::AddAssetBundleFile("", "ignored");
    EXPECT_EQ(AssetBundleStore::FindAssetBundleFile("x"), "x.bundle");
    ref->Dispose();
}

TEST_F(AssetBundleStoreTest, ReferencesOutliveClear) {
    AddTextBundle("a");
    auto ref = AssetBundleStore::Load("a_text", nullptr);
    auto asset = ref->Asset();
    AssetBundleStore::Clear();
    // The reference object survives, but the engine object behind it is destroyed, so AsType gives
    // null from here on.
    EXPECT_FALSE(IsAlive(asset)) << "Clear unloads with every loaded object";
    EXPECT_EQ(ref->AsType<Engine::TextAsset>(), nullptr);
    // A dispose after Clear must not bring the bundle back into the books or start a wait, which
    // the empty dump 12 seconds later confirms.
    ref->Dispose();
    Seconds(12);
    EXPECT_EQ(AssetBundleStore::Dump(), "");
    EXPECT_EQ(AssetBundleStore::Load("a_text", nullptr), nullptr);
}

TEST_F(AssetBundleStoreTest, ABundleReferenceDisposedTwiceOnlyChecksAgain) {
    AddTextBundle("a");
    // "A" and "a" reach the same bundle, so the two references bring its count to 2.
    auto first = AssetBundleStore::GetAssetBundleRef("test", "A");
    auto second = AssetBundleStore::GetAssetBundleRef("test", "a");
    EXPECT_EQ(AssetBundleStore::Find("a")->RefCount(), 2);
    first->Dispose();
    // A reference gives up its share once. Without that the count would go 2, 1, 0 and start the
    // unload while second is still in use.
    first->Dispose();
    EXPECT_EQ(AssetBundleStore::Find("a")->RefCount(), 1);
    EXPECT_FALSE(AssetBundleStore::Find("a")->IsWaitingToUnload());
    second->Dispose();
    EXPECT_TRUE(AssetBundleStore::Find("a")->IsWaitingToUnload());
    EXPECT_EQ(AssetBundleStore::GetAssetBundleRef("test", "ghost"), nullptr);
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "Cannot find AssetBundle : ghost"));
}

TEST_F(AssetBundleStoreTest, AnAssetDestroyedByTheEngineIsLoadedAnew) {
    AddTextBundle("a");
    auto first = AssetBundleStore::Load("a_text", nullptr);
    // Destroys the asset behind the store's back. The store has to test that a cached instance is
    // alive before handing it out again.
    Engine::DestroyImmediate(first->Asset());
    auto second = AssetBundleStore::Load("a_text", nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(IsAlive(second->Asset()));
    EXPECT_NE(second->Asset(), first->Asset());
    first->Dispose();  // the stale instance is gone: nothing happens
    EXPECT_EQ(AssetBundleStore::Find("a")->InstanceCount(), 1);
    second->Dispose();
}

// One row of the description test. An empty string in error means that no error may be logged at
// all, while an empty bundle or mappedAsset just leaves that check out.
struct DescCase {
    const char* label;
    const char* text;
    const char* error;       // a logged error that starts with this, or empty
    const char* bundle;      // a bundle that exists afterwards, or empty
    const char* mappedAsset; // an asset mapped afterwards, or empty
};

class InitDescTest : public Testing::AssetsFixture, public ::testing::WithParamInterface<DescCase> {};

TEST_P(InitDescTest, ReadsWhatItCanAndLogsTheRest) {
    const DescCase& c = GetParam();
    AssetBundleStore::InitDesc(c.text);
    if (*c.error) {
        // Compared by prefix, because the logged line goes on with the offending text or the
        // parser's own message.
        const auto errors = log().messages(VeskLogType::Error);
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& m) { return m.starts_with(c.error); }))
            << c.label << ": " << ::testing::PrintToString(errors);
    } else {
        EXPECT_EQ(log().Count(VeskLogType::Error), 0) << c.label;
    }
    if (*c.bundle) {
        EXPECT_NE(AssetBundleStore::Find(c.bundle), nullptr) << c.label;
    }
    if (*c.mappedAsset) {
        // Looks into the store's state directly, since loading the asset would fail here: the rows
        // describe bundles without supplying data.
        EXPECT_EQ(AssetBundleStore::state().resMapping.count(c.mappedAsset), 1u) << c.label;
    }
}

// Text that does not parse to an array is refused as a whole, but inside an array each element
// stands alone. A bad "deps" in a does not stop c, the number 7 does not stop b, and a bundle with
// bad "assets" is still registered, just without mapped assets. Nesting that is too deep is
// reported like broken text.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, InitDescTest,
    ::testing::Values(
        DescCase{"empty", "", "Desc josn is empty", "", ""},
        DescCase{"object", R"({"name": "a"})", "Desc josn format error : {\"name\": \"a\"}", "", ""},
        DescCase{"not json", "[{", "Desc josn format error : [{", "", ""},
        DescCase{"too deep", "[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]", "Desc josn format error : ", "", ""},
        DescCase{"no deps", R"([{"name": "a", "assets": ["x"]}])", "", "a", "x"},
        DescCase{"deps not an array", R"([{"name": "a", "deps": "b"}, {"name": "c"}])", "Init AssetBundleStore error : ", "c", ""},
        DescCase{"assets not an array", R"([{"name": "a", "assets": 3}])", "Init AssetBundleStore error : ", "a", ""},
        DescCase{"element not an object", R"([7, {"name": "b", "assets": ["y"]}])", "Init AssetBundleStore error : ", "b", "y"}),
    [](const auto& c) {
        // Test names may hold only letters, digits and underscores, so "not json" becomes
        // "not_json". Labels must still differ after this step.
        std::string name = c.param.label;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(AssetBundleStoreTest, AHugeDescriptionIsShortenedInTheLog) {
    // 10 characters before the name, 5000 in it and 2 after it make 5012, the length the shortened
    // message has to report.
    const std::string text = "{\"name\": \"" + std::string(5000, 'x') + "\"}";
    AssetBundleStore::InitDesc(text);
    const auto errors = log().messages(VeskLogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_LT(errors[0].size(), 700u);
    EXPECT_THAT(errors[0], ::testing::EndsWith("... (5012 characters)"));
}

TEST_F(AssetBundleStoreTest, DeviceSourceForwardsToTheStore) {
    AddTextBundle("a");
    // LoadText must give its reference back once it has the text: the dump below shows a count of
    // 1, which belongs to LoadAsset.
    EXPECT_EQ(AssetBus::LoadText("a_text"), "text of a");
    auto ref = AssetBus::LoadAsset("a_text");
    EXPECT_EQ(AssetBus::Dump(), "a:\n\ta_text (1)\n");
    ref->Dispose();
}

} // namespace
} // namespace Tech::Vesk::Client::Assets
