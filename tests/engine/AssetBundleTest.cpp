/*
 * Tests asset bundles from their bytes to the objects loaded out of them. Bundles come from the
 * builder when they should be well formed, and from hand-made zips when the index or an entry has
 * to be wrong. Opening a bundle checks the archive and its index, while an asset's data is read
 * and decoded on loading, so some faults refuse the whole bundle and others cost one asset.
 * Failures show as a null result plus an error line in the engine log, which the tests read back.
 * Unloading is tested separately for the bundle, its loaded objects and copies in the scene.
 */
#include "engine/AssetBundle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "common/EngineFixture.h"
#include "common/RawZip.h"
#include "common/TestMedia.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Material.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextAsset.h"

namespace EngineTests {
namespace {

using Tech::Vesk::Testing::EngineFixture;

using Tech::Vesk::Testing::Asset;
using Tech::Vesk::Testing::BuildBundle;
using Tech::Vesk::Testing::DamagedRawZip;
using Tech::Vesk::Testing::MakePng;
using Tech::Vesk::Testing::MakeRawZip;
using Tech::Vesk::Testing::MakeWav;
using Tech::Vesk::Testing::TextBytes;

constexpr Engine::Color32 kRed{255, 0, 0, 255};
constexpr Engine::Color32 kBlue{0, 0, 255, 255};

// A 4x2 image whose top row is red and bottom row blue.
std::vector<uint8_t> twoRowPng() {
    // MakePng counts y from the top, whereas Texture2D counts rows from the bottom, so the red row
    // y == 0 is read back as row 1 of the texture.
    return MakePng(4, 2, [](int, int y) { return y == 0 ? kRed : kBlue; });
}

// Mixes good and bad parts on purpose: an unregistered component type, an unknown field and a
// volume above 1. The tests expect the rest to load around them. The "asset" references name other
// assets of the same bundle, so `icon` and `click` must stay in uiBundle.
const char* kPanelTemplate = R"({
  "name": "Panel", "layer": 5, "position": [1, 2, 3],
  "components": [
    {"type": "SpriteRenderer", "fields": {"sprite": {"asset": "icon"}, "color": [1, 0.5, 0, 1], "sortingOrder": 4}},
    {"type": "NoSuchComponent"}
  ],
  "children": [
    {"name": "Voice", "active": false,
     "components": [{"type": "AudioSource", "fields": {"clip": {"asset": "click"}, "loop": true, "volume": 2, "bogus": 1}}]}
  ]
})";

// The order of the assets matters, as one test compares GetAllAssetNames with it. Each call builds
// a new bundle under the same name, so a second one loads only after the first is unloaded.
std::vector<uint8_t> uiBundle() {
    return BuildBundle("ui", {Asset("icon", "Sprite", twoRowPng()), Asset("click", "AudioClip", MakeWav(0.25f, 22050, 2)),
                              Asset("intro", "TextAsset", TextBytes("Hello")),
                              Asset("Panel", "GameObject", TextBytes(kPanelTemplate)),
                              Asset("tint", "Material", TextBytes(R"({"shader": "UI/Tint", "color": [0, 1, 0, 1], "mainTexture": {"asset": "icon"}})"))});
}

class AssetBundleTest : public EngineFixture {};

// A component whose setter fails, as game code may.
class Fragile : public Engine::Component {
public:
    int level() const { return level_; }
    void setLevel(int level) {
        // Throws before the assignment, so a refused value leaves the level as it was.
        if (level < 0) throw std::invalid_argument("negative level");
        level_ = level;
    }

private:
    int level_ = 0;
};

// Exists for its initializer, which registers the component before the tests run. The registered
// name has to match the "type" texts in the template and the name in the expected error line.
const bool fragileRegistered = [] {
    Engine::ComponentRegistry::Register<Fragile>("AssetBundleTest.Fragile");
    Engine::ComponentRegistry::Describe<Fragile>().Field("level", &Fragile::level, &Fragile::setLevel);
    return true;
}();

TEST_F(AssetBundleTest, AFieldWhoseSetterThrowsIsLoggedAndTheTemplateLoads) {
    auto bundle = Engine::AssetBundle::LoadFromMemory(BuildBundle(
        "gems", {Asset("Gem", "GameObject",
                       TextBytes(R"({"name": "Gem", "components": [{"type": "AssetBundleTest.Fragile", "fields": {"level": -1}},
                                                                   {"type": "AssetBundleTest.Fragile", "fields": {"level": 2}}]})"))}));
    ASSERT_NE(bundle, nullptr);
    auto gem = bundle->LoadAsset<Engine::GameObject>("Gem");
    ASSERT_NE(gem, nullptr);
    // Two components of one type show how far the failure reaches: the first keeps its default 0
    // after -1 is refused, and the second still gets its 2.
    const auto fragiles = gem->GetComponents<Fragile>();
    ASSERT_EQ(fragiles.size(), 2u);
    EXPECT_EQ(fragiles[0]->level(), 0);
    EXPECT_EQ(fragiles[1]->level(), 2);
    EXPECT_TRUE(engineLog().ContainsPart(Engine::LogSeverity::Error,
                                         "Can't set field 'level' of AssetBundleTest.Fragile on 'Gem' in the template 'Gem': "
                                         "its setter threw std::invalid_argument: negative level"));
}

TEST_F(AssetBundleTest, LoadsAssetsByNameAndTypeAndKeepsThem) {
    auto bundle = Engine::AssetBundle::LoadFromMemory(uiBundle());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "ui");
    EXPECT_FALSE(bundle->isStreamedSceneAssetBundle());
    // ElementsAre compares the order too, which is the order in which uiBundle adds the assets.
    EXPECT_THAT(bundle->GetAllAssetNames(), ::testing::ElementsAre("icon", "click", "intro", "Panel", "tint"));

    auto sprite = bundle->LoadAsset<Engine::Sprite>("icon");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(bundle->LoadAsset("icon"), sprite) << "an image's main object is its sprite";
    EXPECT_EQ(bundle->LoadAsset<Engine::Sprite>("icon"), sprite) << "a second load gives the same object";
    // One image asset gives two objects, a sprite and a texture. The sprite must point to the very
    // texture that a typed load returns, not to a second decoded copy.
    auto texture = bundle->LoadAsset<Engine::Texture2D>("icon");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->GetPixel(0, 0), kBlue) << "row 0 is the bottom row";
    EXPECT_EQ(texture->GetPixel(3, 1), kRed);
    EXPECT_EQ(sprite->rect(), Engine::Rect(0, 0, 4, 2));

    auto clip = bundle->LoadAsset<Engine::AudioClip>("click");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->channels(), 2);
    // The tolerance is needed because MakeWav cuts to whole frames: 0.25 s at 22050 Hz is 5512.5,
    // so 5512 frames are written, which last about 0.24998 s.
    EXPECT_NEAR(clip->length(), 0.25f, 1e-3f);

    EXPECT_EQ(bundle->LoadAsset<Engine::TextAsset>("intro")->text(), "Hello");
    auto material = bundle->LoadAsset<Engine::Material>("tint");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shaderName(), "UI/Tint");
    // The material names just "icon", and the field's type selects the texture, not the sprite,
    // from that image.
    EXPECT_EQ(material->mainTexture(), texture);

    EXPECT_EQ(bundle->LoadAsset<Engine::AudioClip>("icon"), nullptr) << "no object of that name is a clip";
    EXPECT_EQ(bundle->LoadAsset("missing"), nullptr);
    bundle->Unload(true);
}

TEST_F(AssetBundleTest, TemplatesStayOutOfTheSceneUntilInstantiated) {
    auto bundle = Engine::AssetBundle::LoadFromMemory(uiBundle());
    ASSERT_NE(bundle, nullptr);
    auto panel = bundle->LoadAsset<Engine::GameObject>("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isTemplate());
    EXPECT_EQ(Engine::GameObject::Find("Panel"), nullptr);
    // Both errors are logged while the template loads, before any copy is made. They do not make
    // the load fail, as the non-null panel above shows.
    EXPECT_TRUE(engineLog().ContainsPart(Engine::LogSeverity::Error,
                                         "Can't add component 'NoSuchComponent' to 'Panel': no component type is registered under that name"));
    EXPECT_TRUE(engineLog().ContainsPart(Engine::LogSeverity::Error,
                                         "Can't set field 'bogus' of AudioSource on 'Voice' in the template 'Panel': no such field"));

    auto copy = Engine::Instantiate(panel);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Panel(Clone)");
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_EQ(Engine::GameObject::Find("Panel(Clone)"), copy);
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->transform().position(), Engine::Vector3(1, 2, 3));
    auto renderer = copy->GetComponent<Engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The reference in the template resolves to the bundle's own loaded sprite, so copies share it
    // instead of decoding the image again.
    EXPECT_EQ(renderer->sprite(), bundle->LoadAsset<Engine::Sprite>("icon"));
    EXPECT_EQ(renderer->color(), Engine::Color(1, 0.5f, 0, 1));
    EXPECT_EQ(renderer->sortingOrder(), 4);
    // The child is inactive in the template, and FindChild has to find it all the same.
    auto voice = copy->FindChild("Voice");
    ASSERT_NE(voice, nullptr);
    EXPECT_FALSE(voice->activeSelf());
    auto source = voice->GetComponent<Engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->loop());
    EXPECT_EQ(source->volume(), 1.0f) << "volume is clamped to 0..1";
    EXPECT_EQ(source->clip(), bundle->LoadAsset<Engine::AudioClip>("click"));

    bundle->Unload(true);
    // The test still holds a pointer to the template, so a null check would not tell whether it is
    // gone; isDestroyed does. The same form is used for the other objects checked after an unload.
    EXPECT_FALSE((panel && !panel->isDestroyed()));
    EXPECT_TRUE((copy && !copy->isDestroyed())) << "copies belong to the scene, not to the bundle";
}

TEST_F(AssetBundleTest, UnloadWithOrWithoutTheLoadedObjects) {
    auto bundle = Engine::AssetBundle::LoadFromMemory(uiBundle());
    auto text = bundle->LoadAsset<Engine::TextAsset>("intro");
    // With false, the bundle itself is destroyed but what was loaded from it lives on. The calls
    // below still go through the held pointer, and a load from the unloaded bundle has to give
    // null.
    bundle->Unload(false);
    EXPECT_FALSE((bundle && !bundle->isDestroyed()));
    EXPECT_TRUE((text && !text->isDestroyed()));
    EXPECT_EQ(bundle->LoadAsset("intro"), nullptr);
    EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());

    auto again = Engine::AssetBundle::LoadFromMemory(uiBundle());
    ASSERT_NE(again, nullptr) << "an unloaded bundle can be loaded again";
    auto sprite = again->LoadAsset<Engine::Sprite>("icon");
    again->Unload(true);
    EXPECT_FALSE((sprite && !sprite->isDestroyed()));
}

TEST_F(AssetBundleTest, UnloadAssetDecodesItAnewNextTime) {
    auto bundle = Engine::AssetBundle::LoadFromMemory(uiBundle());
    auto text = bundle->LoadAsset<Engine::TextAsset>("intro");
    // Destroys the loaded object, so the bundle can't hand it out again and has to decode the
    // entry a second time.
    Engine::Resources::UnloadAsset(text);
    EXPECT_FALSE((text && !text->isDestroyed()));
    auto reloaded = bundle->LoadAsset<Engine::TextAsset>("intro");
    ASSERT_NE(reloaded, nullptr);
    // A meaningful comparison because `text` still holds the old object, so the new one can't have
    // been placed at the same address.
    EXPECT_NE(reloaded, text);
    // A GameObject template is refused with an exception, not with a log line; it goes away with
    // Unload(true).
    EXPECT_THROW(Engine::Resources::UnloadAsset(bundle->LoadAsset<Engine::GameObject>("Panel")), std::invalid_argument);
    bundle->Unload(true);
}

TEST_F(AssetBundleTest, ABundleOfTheSameNameLoadsOnce) {
    auto first = Engine::AssetBundle::LoadFromMemory(uiBundle());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Engine::AssetBundle::LoadFromMemory(uiBundle()), nullptr);
    // The message holds the byte count, so this line relies on uiBundle giving the same size on
    // each call.
    EXPECT_TRUE(engineLog().ContainsPart(Engine::LogSeverity::Error,
                                         "Can't load an asset bundle from " + std::to_string(uiBundle().size()) +
                                             " bytes: a bundle named 'ui' is already loaded (unload it first)"));
}

TEST_F(AssetBundleTest, StreamedSceneBundlesHoldNoLoadableAssets) {
    // The final argument marks the bundle as one of streamed scenes. It then opens normally, yet
    // LoadAsset refuses even a name that it lists.
    auto bundle = Engine::AssetBundle::LoadFromMemory(
        BuildBundle("levels", {Asset("Level1", "Scene", TextBytes("{}"))}, true));
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->isStreamedSceneAssetBundle());
    EXPECT_EQ(bundle->LoadAsset("Level1"), nullptr);
    EXPECT_TRUE(engineLog().ContainsPart(Engine::LogSeverity::Error,
                                         "Can't load the asset 'Level1' from the asset bundle 'levels': it is a bundle of scenes"));
}

// One case of a bundle that must not open. The whole archive is given as bytes, and the label
// serves both as failure text and, after cleaning, as the test's name.
struct Refusal {
    const char* label;
    std::vector<uint8_t> bytes;
    const char* reason;  // the end of the error line
};

class AssetBundleRefusalTest : public EngineFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(AssetBundleRefusalTest, IsRefusedWithAClearError) {
    const Refusal& r = GetParam();
    EXPECT_EQ(Engine::AssetBundle::LoadFromMemory(r.bytes), nullptr);
    // Has to come before back(), which is undefined on an empty list. Only the end of the message
    // is compared, because its start depends on the size of the bytes; an empty reason would
    // accept any message.
    ASSERT_FALSE(engineLog().records().empty());
    EXPECT_THAT(engineLog().records().back().message, ::testing::EndsWith(r.reason)) << r.label;
}

// Writes a valid index header around `assets`, which must be a complete JSON array. `extra` lands
// after that array inside the object, so it has to begin with a comma. The bundle is named "b",
// the name the error lines below show.
std::string index(const std::string& assets, const std::string& extra = "") {
    return R"({"format": "vesk-bundle", "version": 1, "name": "b", "assets": )" + assets + extra + "}";
}

std::vector<uint8_t> truncated() {
    auto bytes = uiBundle();
    // A zip keeps its central directory at the end, so cutting off the second half removes the
    // part a reader needs to find the entries.
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// The cases follow the checks inwards, from the archive to the index, its format and version, and
// then its assets. Each is made right up to the fault it is about, so that no earlier check
// answers first. The nesting case opens 200 brackets, well past the limit of 64.
INSTANTIATE_TEST_SUITE_P(
    Bundles, AssetBundleRefusalTest,
    ::testing::Values(
        Refusal{"empty", {}, ""},
        Refusal{"not a zip", TextBytes("this is not a bundle"), "Not a zip archive"},
        Refusal{"truncated", truncated(), "Not a zip archive"},
        Refusal{"no index", MakeRawZip({{"data/x.txt", "x"}}), "it has no readable index (no entry 'index.json')"},
        Refusal{"index not JSON", MakeRawZip({{"index.json", "{oops"}}), ")"},
        Refusal{"index nested too deep", MakeRawZip({{"index.json", std::string(200, '[') + std::string(200, ']')}}),
                "its index is not JSON (nested deeper than 64 levels)"},
        Refusal{"another format", MakeRawZip({{"index.json", R"({"format": "zip"})"}}), "its index is not a Vesk bundle index"},
        Refusal{"format not a text", MakeRawZip({{"index.json", R"({"format": false})"}}), "its index is not a Vesk bundle index"},
        Refusal{"newer version", MakeRawZip({{"index.json", R"({"format": "vesk-bundle", "version": 2})"}}),
                "its index version is not 1 (rebuild the bundle)"},
        Refusal{"missing data entry", MakeRawZip({{"index.json", index(R"([{"name": "t", "type": "TextAsset", "entry": "data/t.txt"}])")}}),
                "the data entry of the asset 't' is missing"},
        Refusal{"unknown type", MakeRawZip({{"index.json", index(R"([{"name": "t", "type": "Mesh", "entry": "data/t"}])")}, {"data/t", ""}}),
                "the asset 't' has no known type"},
        Refusal{"listed twice",
                MakeRawZip({{"index.json", index(R"([{"name": "t", "type": "TextAsset", "entry": "data/t"},
                                               {"name": "t", "type": "TextAsset", "entry": "data/t"}])")},
                        {"data/t", ""}}),
                "the asset 't' (TextAsset) is listed twice"}),
    [](const auto& c) {
        // GoogleTest allows only letters, digits and underscores in these names, so "not a zip"
        // becomes "not_a_zip". Labels must still differ from one another after that change, as
        // names may not repeat.
        std::string name = c.param.label;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(AssetBundleTest, AnUndecodableAssetIsAnErrorOnlyForThatAsset) {
    auto bundle = Engine::AssetBundle::LoadFromMemory(
        MakeRawZip({{"index.json", index(R"([{"name": "bad", "type": "Sprite", "entry": "data/bad.png"},
                                         {"name": "ok", "type": "TextAsset", "entry": "data/ok.txt"}])")},
                {"data/bad.png", "not a png"},
                {"data/ok.txt", "fine"}}));
    // The bundle opens although one image is unusable, because images are decoded when they are
    // loaded.
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->LoadAsset("bad"), nullptr);
    EXPECT_THAT(engineLog().records().back().message,
                ::testing::StartsWith("Can't load the asset 'bad' (Sprite) of the asset bundle 'b': its image does not decode"));
    EXPECT_NE(bundle->LoadAsset("ok"), nullptr);
}

// A stored entry's damage shows only in its checksum, tested at the end of its data.
TEST_F(AssetBundleTest, AnAssetWhoseDataDoesNotMatchItsChecksumIsAnErrorOnlyForThatAsset) {
    const std::string damaged = "the text of a damaged entry";
    // The index stays readable, so the bundle opens and the damage is met only when the entry of
    // 'bad' is read.
    auto bundle = Engine::AssetBundle::LoadFromMemory(DamagedRawZip(
        MakeRawZip({{"index.json", index(R"([{"name": "bad", "type": "TextAsset", "entry": "data/bad.txt"},
                                             {"name": "ok", "type": "TextAsset", "entry": "data/ok.txt"}])")},
                    {"data/bad.txt", damaged, false, true},
                    {"data/ok.txt", "fine", false, true}}),
        damaged));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->LoadAsset("bad"), nullptr);
    ASSERT_FALSE(engineLog().records().empty());
    EXPECT_EQ(engineLog().records().back().message, "Can't load the asset 'bad' (TextAsset) of the asset bundle 'b': cannot read "
                                                "entry 'data/bad.txt': its data does not match its checksum");
    // Loaded after the failure, which shows that a bad entry leaves the archive usable for the
    // others.
    auto ok = bundle->LoadAsset<Engine::TextAsset>("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "fine");
}

// A damaged entry of a zip is found when it is read. `damage` gets the zip,
// the offset of the entry's packed data and its size, and the offsets of its
// checksum in the local and the central header.
struct EntryDamage {
    // Used unchanged as the test's name, so it may hold only letters, digits and underscores.
    const char* label;
    // A plain function pointer, so the lambdas in the table can't capture anything; whatever they
    // need comes in as offsets.
    void (*damage)(std::vector<uint8_t>& zip, size_t data, size_t size, size_t localCrc, size_t centralCrc);
    const char* error;  // the end of the error line; empty: the entry reads intact
};

class AssetBundleEntryTest : public EngineFixture, public ::testing::WithParamInterface<EntryDamage> {};

// Starts at the highest byte and shifts each lower one in, so the bytes 50 4B 03 04 give
// 0x04034b50. `size` may be at most 4, and the caller must make sure that the bytes from `at` on
// exist.
uint32_t littleEndian(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

// The offset of the header with `signature` that names `name`, whose name
// length is at `nameLength` and whose name starts at `nameStart`.
size_t headerOf(const std::vector<uint8_t>& zip, uint32_t signature, size_t nameLength, size_t nameStart,
                const std::string& name) {
    // The bound keeps the reads inside the zip, because the signature and the name length lie
    // before the name in both kinds of header.
    for (size_t at = 0; at + nameStart + name.size() <= zip.size(); ++at) {
        // Comparing the length as well prevents a match with an entry whose longer name merely
        // begins with `name`.
        if (littleEndian(zip, at, 4) != signature || littleEndian(zip, at + nameLength, 2) != name.size()) continue;
        if (std::equal(name.begin(), name.end(), zip.begin() + static_cast<std::ptrdiff_t>(at + nameStart))) return at;
    }
    // Marks the test as failed without stopping it, so the caller goes on with offset 0.
    ADD_FAILURE() << "no header for " << name;
    return 0;
}

TEST_P(AssetBundleEntryTest, IsReadIntactOrRefusedForThatAssetOnly) {
    // Long and repetitive, so that the entry is stored deflated.
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i % 7) + " of the story\n";
    auto zip = MakeRawZip({{"index.json", index(R"([{"name": "t", "type": "TextAsset", "entry": "data/t.txt"},
                                                {"name": "ok", "type": "TextAsset", "entry": "data/ok.txt"}])")},
                       {"data/t.txt", text},
                       {"data/ok.txt", "fine"}});
    const std::string name = "data/t.txt";
    // The two headers differ in layout: a local header has the name length at 26 and the name at
    // 30, a central one has them at 28 and 46. The offsets must be changed together with the
    // signature.
    const size_t local = headerOf(zip, 0x04034b50, 26, 30, name);
    const size_t central = headerOf(zip, 0x02014b50, 28, 46, name);
    // Offset 8 of the local header holds the compression method, and 8 means deflate. A stored
    // entry would never reach zlib, so the case that expects a zlib error would test something
    // else.
    ASSERT_EQ(littleEndian(zip, local + 8, 2), 8u) << "the entry is not deflated";
    // The data follows the 30 fixed bytes, the name and an extra field whose length is at offset
    // 28. For a header at 0 with the 10 letters of this name and no extra field, that is 40.
    const size_t data = local + 30 + name.size() + littleEndian(zip, local + 28, 2);
    // The packed size is at 18 in the local header. The checksum is at 14 there but at 16 in the
    // central header, so each gets its own offset.
    GetParam().damage(zip, data, littleEndian(zip, local + 18, 4), local + 14, central + 16);

    auto bundle = Engine::AssetBundle::LoadFromMemory(zip);
    // Holds for the damaged cases too: the packed data of an entry isn't checked on opening, only
    // on loading the asset.
    ASSERT_NE(bundle, nullptr);
    auto asset = bundle->LoadAsset("t");
    if (std::string(GetParam().error).empty()) {
        ASSERT_NE(asset, nullptr);
        auto textAsset = std::dynamic_pointer_cast<Engine::TextAsset>(asset);
        ASSERT_NE(textAsset, nullptr);
        // Compares the complete text, so the intact case also proves that the offsets and the
        // archive are right before the other cases damage them.
        EXPECT_EQ(textAsset->text(), text);
    } else {
        EXPECT_EQ(asset, nullptr);
        ASSERT_FALSE(engineLog().records().empty());
        EXPECT_THAT(engineLog().records().back().message,
                    ::testing::HasSubstr(std::string("cannot read entry 'data/t.txt': ") + GetParam().error));
    }
    // Checked in each case, intact or damaged, as the neighbouring entry must not suffer.
    EXPECT_NE(bundle->LoadAsset("ok"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AssetBundleEntryTest,
    ::testing::Values(
        EntryDamage{"intact", [](std::vector<uint8_t>&, size_t, size_t, size_t, size_t) {}, ""},
        // Every block header then names the reserved block type.
        EntryDamage{"packed_data_damaged",
                    [](std::vector<uint8_t>& zip, size_t data, size_t size, size_t, size_t) {
                        // Overwrites exactly the packed bytes and keeps their number, so the
                        // headers and the entries behind them stay where the archive says they
                        // are.
                        std::fill_n(zip.begin() + static_cast<std::ptrdiff_t>(data), size, uint8_t{0xFF});
                    },
                    "Zlib error: data error"},
        // Both headers agree, so the archive opens; the data does not match,
        // though it inflates.
        EntryDamage{"checksum_differs",
                    [](std::vector<uint8_t>& zip, size_t, size_t, size_t localCrc, size_t centralCrc) {
                        // Flipping one bit is certain to change the checksum, whatever it was, and
                        // the same flip in both headers keeps them equal to each other.
                        zip[localCrc] ^= 1;
                        zip[centralCrc] ^= 1;
                    },
                    "its data does not match its checksum"}),
    [](const auto& c) { return std::string(c.param.label); });

TEST_F(AssetBundleTest, LoadsFromAFileAndRefusesAMissingOne) {
    // Write needs the folder to exist, and create_directories does nothing when it already does.
    std::filesystem::create_directories(folder());
    const auto path = folder() / "ui.bundle";
    // Uses the builder directly, not BuildBundle, because this test needs a file on disk and
    // BuildBundle returns bytes.
    Engine::AssetBundleBuilder builder("ui");
    std::string error;
    ASSERT_TRUE(builder.Add(Asset("intro", "TextAsset", TextBytes("Hi")), error)) << error;
    ASSERT_TRUE(builder.Write(path, error)) << error;
    auto bundle = Engine::AssetBundle::LoadFromFile(path);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->LoadAsset<Engine::TextAsset>("intro")->text(), "Hi");
    EXPECT_EQ(Engine::AssetBundle::LoadFromFile(folder() / "none.bundle"), nullptr);
    // Only the start is compared, since the path that follows depends on the test's folder.
    EXPECT_THAT(engineLog().records().back().message, ::testing::StartsWith("Can't load an asset bundle from the file '"));
}

} // namespace
} // namespace EngineTests
