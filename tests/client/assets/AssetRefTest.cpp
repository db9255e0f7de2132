/*
 * Checks how asset references are counted and released, from AssetBus down to AssetRef and
 * AssetInstance, with no bundle involved. FakeSource hands out references to fixed engine objects
 * and counts how often an instance loses its last one. The bus and the scene object store keep
 * global state, so SetUp installs the source and TearDown resets both. Further tests cover the
 * types built on references: the handler, the delayed disposal, the texture copies and the
 * run-time store.
 */
#include "client/assets/AssetRef.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "client/assets/AssetBus.h"
#include "client/assets/AssetInstance.h"
#include "client/assets/AssetRefHandler.h"
#include "client/assets/NewDevelopAssetSource.h"
#include "client/assets/SceneObjectStore.h"
#include "client/core/IsAlive.h"
#include "common/LogCapture.h"
#include "common/TestMedia.h"
#include "common/VeskEngineFixture.h"
#include "engine/Sprite.h"
#include "engine/TextAsset.h"
#include "engine/Texture2D.h"

namespace Tech::Vesk::Client::Assets {
namespace {

using Logger::VeskLogType;

// A source over fixed engine objects: one instance per name, which counts
// how often an instance lost its last reference.
class FakeSource : public IAssetSource {
public:
    // The transparent comparison lets find take a string_view without building a string.
    std::map<std::string, std::shared_ptr<Engine::Object>, std::less<>> objects;
    std::map<std::string, std::shared_ptr<AssetInstance>, std::less<>> instances;
    int freed = 0;

    // Returns null both for an unknown name and for an object of another type.
    std::shared_ptr<AssetRef> Load(std::string_view name, const Engine::AssetType* type) override {
        auto it = objects.find(name);
        if (it == objects.end() || !Engine::AssetType::Accepts(type, it->second)) return nullptr;
        // Creates an empty entry on the first load. A disposed instance is replaced in place, so a
        // reference to the map entry stays valid and sees the new instance. The callback captures
        // this, which means the source must outlive its instances.
        auto& instance = instances[std::string(name)];
        if (!instance || instance->IsDisposed())
            instance = std::make_shared<AssetInstance>(std::string(name), it->second,
                                                       AssetInstance::DisposeCallback(
                                                           [this](const std::shared_ptr<AssetInstance>&) { ++freed; }));
        return instance->NewRef();
    }
    std::string Dump() override { return "fake"; }
};

std::shared_ptr<Engine::Texture2D> texture(int w, int h, Engine::Color32 fill) {
    auto t = Engine::Texture2D::Create(w, h);
    t->SetPixels32(std::vector<Engine::Color32>(static_cast<size_t>(w * h), fill));
    return t;
}

class AssetRefTest : public Testing::VeskEngineFixture {
protected:
    void SetUp() override {
        VeskEngineFixture::SetUp();
        logCapture = std::make_unique<Testing::LogCapture>();  // after the driver installed its appenders
        source = std::make_shared<FakeSource>();
        source->objects["intro"] = Engine::TextAsset::Create("intro", "Hello");
        auto sheet = texture(8, 8, {1, 2, 3, 4});
        // Marks the pixel at the corner of the icon's rectangle below, so a copy that starts
        // elsewhere shows the fill colour instead.
        sheet->SetPixel(2, 3, {9, 9, 9, 9});
        source->objects["sheet"] = sheet;
        source->objects["icon"] = Engine::Sprite::Create(sheet, Engine::Rect(2, 3, 4, 2));
        AssetBus::SetSource(source);
    }
    void TearDown() override {
        AssetBus::state() = {};
        SceneObjectStore::state() = {};
        VeskEngineFixture::TearDown();
    }
    std::shared_ptr<FakeSource> source;
    std::unique_ptr<Testing::LogCapture> logCapture;

};

TEST_F(AssetRefTest, ReferencesShareOneInstanceAndTheLastOneFreesIt) {
    auto a = AssetBus::LoadAsset("intro");
    auto b = AssetBus::LoadAsset("intro");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Asset(), b->Asset());
    // Bound to the map entry, not to a copy of the pointer, so the checks follow what the source
    // holds.
    auto& instance = source->instances["intro"];
    EXPECT_EQ(instance->RefCount(), 2);
    a->Dispose();
    a->Dispose();
    EXPECT_EQ(instance->RefCount(), 1) << "disposing twice counts once";
    EXPECT_EQ(source->freed, 0);
    EXPECT_TRUE(IsAlive(b->Asset()));
    b->Dispose();
    EXPECT_EQ(source->freed, 1);
    EXPECT_TRUE(instance->IsDisposed());
    // The fake only counts the release and destroys nothing; its own map keeps the object alive.
    EXPECT_EQ(b->Asset(), source->objects["intro"]) << "a disposed reference still names the object";
}

TEST_F(AssetRefTest, AsTypeNamesWhatItCouldNotCast) {
    auto ref = AssetBus::LoadAsset("intro");
    ASSERT_NE(ref, nullptr);
    auto text = ref->AsType<Engine::TextAsset>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Hello");
    EXPECT_EQ(ref->AsSprite(), nullptr);
    EXPECT_TRUE(logCapture->Contains(VeskLogType::Error, "Cannot cast asset intro from TextAsset to Sprite"));
    // After disposal the object is still named, but a cast is refused and the log gives its type
    // as null.
    ref->Dispose();
    EXPECT_EQ(ref->AsType<Engine::TextAsset>(), nullptr);
    EXPECT_TRUE(logCapture->Contains(VeskLogType::Error, "Cannot cast asset intro from null to TextAsset"));
}

TEST_F(AssetRefTest, ADisposeCallbackThatThrowsIsLoggedAndTheReferenceCountsAsDisposed) {
    // The exception must not leave Dispose, and the reference must not stay undisposed because its
    // callback failed.
    auto shared = std::make_shared<AssetRef>("x", nullptr,
                                             AssetRef::DisposeCallback([](const std::shared_ptr<AssetRef>&) { throw std::runtime_error("boom"); }));
    shared->Dispose();
    EXPECT_TRUE(shared->IsDisposed());
    EXPECT_TRUE(logCapture->Contains(VeskLogType::Error, "Dispose AssetRef error : boom"));
}

TEST_F(AssetRefTest, BusErrorsAndTheTextConversion) {
    EXPECT_EQ(AssetBus::LoadText("intro"), "Hello");
    // The count is back at 0 because the text is copied out before the reference goes.
    EXPECT_EQ(source->instances["intro"]->RefCount(), 0) << "LoadText keeps no reference";
    EXPECT_EQ(AssetBus::LoadText("missing"), std::nullopt);
    EXPECT_TRUE(logCapture->Contains(VeskLogType::Warn, "Cannot find asset : missing with TextAsset"));
    EXPECT_EQ(AssetBus::LoadAsset("missing"), nullptr);
    EXPECT_TRUE(logCapture->Contains(VeskLogType::Warn, "Cannot find asset : missing with "));
    EXPECT_EQ(AssetBus::Dump(), "fake");

    // Having no source is logged as an error, whereas an unknown name is only a warning.
    AssetBus::SetSource(nullptr);
    EXPECT_EQ(AssetBus::LoadAsset("intro"), nullptr);
    EXPECT_TRUE(logCapture->Contains(VeskLogType::Error, "Tech.Vesk.Client.Assets.AssetBus.Source is null"));
    EXPECT_EQ(AssetBus::Dump(), "Empty asset source");
}

TEST_F(AssetRefTest, TextureDataOfATextureASpriteAndAnythingElse) {
    auto own = AssetBus::LoadTexture2DData("sheet");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Asset(), source->objects["sheet"]) << "a texture is returned as it is";

    // A sprite yields a new texture cut from its sheet: the rectangle (2, 3, 4, 2) gives 4 by 2
    // pixels, and the copy's (0, 0) is the sheet's (2, 3).
    auto copy = AssetBus::LoadTexture2DData("icon");
    ASSERT_NE(copy, nullptr);
    auto pixels = std::dynamic_pointer_cast<Engine::Texture2D>(copy->Asset());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width(), 4);
    EXPECT_EQ(pixels->height(), 2);
    EXPECT_EQ(pixels->format(), Engine::TextureFormat::BGRA32);
    EXPECT_EQ(pixels->GetPixel(0, 0), Engine::Color32(9, 9, 9, 9)) << "the copy starts at the sprite's corner";
    EXPECT_EQ(source->instances["icon"]->RefCount(), 0) << "the sprite's reference is released";

    auto second = AssetBus::LoadTexture2DData("icon");
    EXPECT_EQ(second->Asset(), pixels) << "a held copy is shared";
    // Two references share the copy, so it lives until the second is disposed; the next load then
    // has to build another.
    copy->Dispose();
    second->Dispose();
    EXPECT_FALSE(IsAlive(pixels)) << "the last reference destroys the copy";
    auto fresh = AssetBus::LoadTexture2DData("icon");
    EXPECT_NE(fresh->Asset(), pixels);
    fresh->Dispose();

    EXPECT_EQ(AssetBus::LoadTexture2DData("intro"), nullptr);
    EXPECT_TRUE(logCapture->Contains(VeskLogType::Error, "Cannot convert Engine.TextAsset to Texture2D"));
    // The reference taken for the attempt is released on the failing path as well.
    EXPECT_EQ(source->instances["intro"]->RefCount(), 0);
    own->Dispose();
}

TEST_F(AssetRefTest, AHandlerKeepsOneReference) {
    AssetRefHandler handler;
    EXPECT_TRUE(handler.IsEmpty());
    EXPECT_EQ(handler.Get(), nullptr);
    EXPECT_TRUE(logCapture->Contains(VeskLogType::Error, "Trying to get an empty asset"));

    auto first = handler.Load("intro");
    auto& instance = source->instances["intro"];
    // The handler takes the new reference before it drops the old one, so the count goes 1, 2, 1.
    // The other order would pass through 0 and free the instance.
    auto second = handler.Load("intro");
    EXPECT_EQ(source->freed, 0) << "reloading the held asset never drops it to zero";
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_EQ(handler.Get(), second);
    EXPECT_EQ(instance->RefCount(), 1);
    // Without a check for the same reference, this would dispose the one being stored.
    handler.Set(handler.Target());
    EXPECT_FALSE(second->IsDisposed()) << "setting the held reference again keeps it";
    handler.Dispose();
    // The second call finds the handler empty, and freed stays at 1.
    handler.Dispose();
    EXPECT_EQ(source->freed, 1);
    EXPECT_TRUE(handler.IsEmpty());
}

TEST_F(AssetRefTest, DelayDisposeWaitsForGameTime) {
    auto ref = AssetBus::LoadAsset("intro");
    bool called = false;
    ref->DelayDispose(0.5f, Delegate<void()>([&] {
        called = true;
        throw std::runtime_error("late");
    }));
    // Two frames make 0.2 s, short of the 0.5 s delay. Five more reach 0.7 s, far enough past it
    // that rounding of the 0.1 steps cannot matter.
    StepFrames(2, 0.1f);
    EXPECT_FALSE(ref->IsDisposed());
    StepFrames(5, 0.1f);
    EXPECT_TRUE(ref->IsDisposed());
    EXPECT_TRUE(called);
    EXPECT_TRUE(logCapture->Contains(VeskLogType::Error, "Delay dispose asset callback error : late"));
}

TEST_F(AssetRefTest, SceneObjectStoreHoldsRunTimeObjects) {
    auto made = Engine::TextAsset::Create("made", "x");
    // The creating call returns the first reference and Find adds a second, so the object dies
    // only when both are disposed.
    auto ref = SceneObjectStore::NewAsset("made", made);
    auto again = SceneObjectStore::Find("made");
    EXPECT_EQ(again->Asset(), made);
    // A name in use throws, while a null object just gives null.
    EXPECT_THROW(SceneObjectStore::NewAsset("made", made), std::invalid_argument);
    EXPECT_EQ(SceneObjectStore::NewAsset("dead", nullptr), nullptr);
    ref->Dispose();
    again->Dispose();
    EXPECT_FALSE(IsAlive(made));
    // With the last reference gone, the name is no longer found.
    EXPECT_EQ(SceneObjectStore::Find("made"), nullptr);
}

TEST_F(AssetRefTest, TheDevelopmentSourceIsInertInDeviceBuilds) {
    NewDevelopAssetSource none;
    NewDevelopAssetSource paths(std::vector<std::string>{"Assets/A"});
    // Must be checked before the next constructor, since only the one taking a single path logs an
    // error.
    EXPECT_EQ(logCapture->Count(VeskLogType::Error), 0);
    NewDevelopAssetSource one("Assets/Res");
    EXPECT_TRUE(logCapture->Contains(VeskLogType::Error, "Create EditorAssetSource must in editor mode"));
    EXPECT_EQ(one.Load("intro", nullptr), nullptr);
    EXPECT_EQ(one.Dump(), "");
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ((DevelopAssetItem{"Assets/a.png", Engine::AssetType::Of<Engine::Sprite>()}.ToString()), "[Sprite]Assets/a.png");
}

} // namespace
} // namespace Tech::Vesk::Client::Assets
