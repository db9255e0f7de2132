/*
 * Plays clips through AudioManager and checks which channel takes each one and when its asset
 * reference is given back. A bundle with a clip of 0.5 seconds and one of 5 seconds feeds the
 * tests, and reference counts are read from the text of the store's dump. A clip handed to Play
 * ends up either held by a channel or disposed by the manager, so the tests look at the returned
 * channel and at the count together. Volume and mute are followed down to the mixed samples.
 */
#include "client/assets/audio/AudioManager.h"

#include <gtest/gtest.h>

#include "../AssetsFixture.h"
#include "engine/AudioMixer.h"

namespace Tech::Vesk::Client::Audio {
namespace {

using Logger::VeskLogType;
using Testing::Asset;

class AudioManagerTest : public Testing::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        AddBundle("sfx", {}, {Asset("short", "AudioClip", Testing::MakeLevelWav(0.5f, 0.25f)),
                              Asset("long", "AudioClip", Testing::MakeLevelWav(5.0f, 0.25f))});
        host = Engine::GameObject::Create("audio");
        manager = std::make_unique<AudioManager>(host);
    }
    // The manager has to go before the base teardown; left to the member destructors it would
    // outlive it.
    void TearDown() override {
        manager.reset();
        AssetsFixture::TearDown();
    }
    // Reads the count from a dump line such as "\tlong (8)". The leading tab and the " (" make the
    // whole name match, std::stoi stops at the closing bracket, and an asset that is not listed
    // counts as 0.
    static int refsOf(const std::string& asset) {
        const std::string dump = Assets::AssetBundleStore::Dump();
        const std::string key = "\t" + asset + " (";
        auto at = dump.find(key);
        return at == std::string::npos ? 0 : std::stoi(dump.substr(at + key.size()));
    }

    std::shared_ptr<Engine::GameObject> host;
    std::unique_ptr<AudioManager> manager;
};

TEST_F(AudioManagerTest, EightSoundsPlayAndTheNinthIsDroppedWithItsReference) {
    for (int i = 0; i < 8; ++i) ASSERT_NE(manager->Play("long"), nullptr) << i;
    EXPECT_EQ(manager->Channels().size(), 8u);
    EXPECT_EQ(refsOf("long"), 8);

    // This load takes a ninth reference. Play has to dispose it when it finds no free channel,
    // which brings the count back from 9 to 8.
    auto clip = Assets::AssetBus::LoadAsset("long");
    EXPECT_EQ(manager->Play(clip), nullptr);
    EXPECT_TRUE(log().Contains(VeskLogType::Info, "Max audio channel number : 8"));
    EXPECT_TRUE(clip->IsDisposed()) << "the clip no channel takes is released";
    EXPECT_EQ(refsOf("long"), 8);
    EXPECT_EQ(host->GetComponents<Engine::AudioSource>().size(), 8u);
}

TEST_F(AudioManagerTest, AnEndedChannelIsReusedAndItsClipReturnedWithinASecond) {
    auto channel = manager->Play("short");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(refsOf("short"), 1);
    // Half a second is the full length of the clip, so the source has stopped by itself, while the
    // channel returns the clip at a later check.
    Seconds(0.5f);
    EXPECT_FALSE(channel->AudioCom()->isPlaying());
    Seconds(1.0f);
    EXPECT_EQ(refsOf("short"), 0) << "released about a second after the end";
    EXPECT_EQ(channel->Clip(), nullptr);
    EXPECT_EQ(manager->Play("long"), channel) << "the idle channel is reused";
    EXPECT_EQ(manager->Channels().size(), 1u);
}

TEST_F(AudioManagerTest, VolumeReachesPlayingChannelsAndMuteEveryChannel) {
    auto a = manager->Play("long");
    auto b = manager->Play("long");
    manager->SetVolume(0.5f);
    EXPECT_EQ(a->AudioCom()->volume(), 0.5f);
    EXPECT_EQ(b->AudioCom()->volume(), 0.5f);
    // The mix is made during the frame, so a step is needed before the samples show the volume: 2
    // x 0.25 x 0.5 = 0.25.
    StepFrames(1);
    EXPECT_FLOAT_EQ(Engine::AudioMixer::lastFrame()[0], 0.25f) << "two sources of 0.25 at half volume";

    manager->StopAll();
    EXPECT_EQ(refsOf("long"), 0) << "StopAll releases every clip at once";
    manager->SetMute(true);
    EXPECT_TRUE(a->AudioCom()->mute()) << "idle channels are muted too";
    // Both channels are idle after StopAll, so this value is kept by the manager and reaches a
    // source with the next Play.
    manager->SetVolume(0.25f);
    EXPECT_EQ(a->AudioCom()->volume(), 0.5f) << "idle channels get the volume at their next play";
    auto c = manager->Play("long");
    EXPECT_EQ(c->AudioCom()->volume(), 0.25f);
    StepFrames(1);
    EXPECT_EQ(Engine::AudioMixer::lastFrame()[0], 0.0f) << "muted";
}

TEST_F(AudioManagerTest, AClipThatCannotBeLoadedMakesNoChannel) {
    EXPECT_EQ(manager->Play("nothing"), nullptr);
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "Cannot find AudioClip : nothing"));
    EXPECT_TRUE(manager->Channels().empty());
    EXPECT_EQ(manager->Play(std::shared_ptr<Assets::AssetRef>()), nullptr);
}

TEST_F(AudioManagerTest, AnInactiveSourceOrAGoneHostTakesNoClip) {
    auto channel = manager->Play("long");
    // Stopping first leaves an idle channel, so the next Play picks that one and meets its
    // inactive source.
    channel->Stop();
    host->SetActive(false);
    auto clip = Assets::AssetBus::LoadAsset("long");
    EXPECT_EQ(manager->Play(clip), channel) << "the channel is still returned";
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "Audio Channel is not active"));
    EXPECT_TRUE(clip->IsDisposed());

    // Here the manager outlives its host object. Play must notice that and still dispose the clip
    // it was given.
    AudioManager orphan(Engine::GameObject::Create("gone"));
    Engine::DestroyImmediate(orphan.SceneObject());
    auto other = Assets::AssetBus::LoadAsset("long");
    EXPECT_EQ(orphan.Play(other), nullptr);
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "The SceneObject to which the sound was added has been destroyed"));
    EXPECT_TRUE(other->IsDisposed());
    EXPECT_EQ(refsOf("long"), 0);
}

TEST_F(AudioManagerTest, DisposeDestroysTheSources) {
    manager->Play("long");
    manager->Play("long");
    // Both sounds are still playing, so Dispose has to stop them and return their clips as well as
    // remove the components.
    manager->Dispose();
    EXPECT_TRUE(manager->Channels().empty());
    EXPECT_TRUE(host->GetComponents<Engine::AudioSource>().empty());
    EXPECT_EQ(refsOf("long"), 0);
}

} // namespace
} // namespace Tech::Vesk::Client::Audio
