/*
 * Plays clips of constant level through audio sources and checks what the mixer renders for each
 * stepped frame. Since each clip holds one value throughout, the expected mix follows from volume,
 * mute and the number of sources, whatever the playback position. The tests start the sources,
 * step frames of a chosen length and then read lastFrame, which holds the latest step, or collect
 * several steps through an output callback.
 */
#include "engine/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/TestMedia.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "PlayerFixture.h"

namespace EngineTests {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The length is counted in samples per channel, so the buffer needs that count times the channels:
// 0.1 s at 24000 Hz in stereo is 2400 samples and 4800 values.
std::shared_ptr<Engine::AudioClip> levelClip(float seconds, float level, int rate = 48000, int channels = 1) {
    auto clip = Engine::AudioClip::Create("level", static_cast<int>(seconds * rate), channels, rate);
    std::vector<float> samples(static_cast<size_t>(clip->samples()) * static_cast<size_t>(channels), level);
    clip->SetData(samples, 0);
    return clip;
}

// Takes absolute values, so negative samples count too; an empty mix gives 0.
float peak(std::span<const float> mix) {
    float p = 0;
    for (float v : mix) p = std::max(p, std::fabs(v));
    return p;
}

class AudioMixerTest : public PlayerFixture {
protected:
    std::shared_ptr<Engine::AudioSource> source(std::shared_ptr<Engine::AudioClip> clip) {
        auto s = Engine::GameObject::Create("speaker")->AddComponent<Engine::AudioSource>();
        s->setClip(std::move(clip));
        return s;
    }
};

TEST_F(AudioMixerTest, EachFrameRendersItsTimeInStereo) {
    auto s = source(levelClip(1.0f, 0.25f));
    s->Play();
    StepFrames(1, kFrame);
    auto mix = Engine::AudioMixer::lastFrame();
    ASSERT_EQ(mix.size(), 800u * 2) << "1/60 s at 48 kHz, two channels";
    EXPECT_FLOAT_EQ(mix[0], 0.25f);
    EXPECT_FLOAT_EQ(mix[1], 0.25f) << "a mono clip feeds both sides";
    EXPECT_FLOAT_EQ(mix.back(), 0.25f);
}

TEST_F(AudioMixerTest, MuteGivesSilenceAndVolumeScales) {
    auto loud = source(levelClip(1.0f, 0.4f));
    loud->Play();
    StepFrames(1, kFrame);
    EXPECT_FLOAT_EQ(peak(Engine::AudioMixer::lastFrame()), 0.4f);

    loud->setVolume(0.5f);
    StepFrames(1, kFrame);
    EXPECT_FLOAT_EQ(peak(Engine::AudioMixer::lastFrame()), 0.2f);

    loud->setMute(true);
    StepFrames(1, kFrame);
    EXPECT_EQ(peak(Engine::AudioMixer::lastFrame()), 0.0f);
    EXPECT_TRUE(loud->isPlaying()) << "muting does not stop playback";
}

TEST_F(AudioMixerTest, SourcesAddUp) {
    auto a = source(levelClip(1.0f, 0.25f));
    auto b = source(levelClip(1.0f, 0.125f));
    a->Play();
    b->Play();
    StepFrames(1, kFrame);
    // Both levels and their sum are exact in binary. Index 10 is a left sample, as the two
    // channels alternate.
    EXPECT_FLOAT_EQ(Engine::AudioMixer::lastFrame()[10], 0.375f);
    EXPECT_EQ(Engine::AudioMixer::playingCount(), 2);
}

TEST_F(AudioMixerTest, AClipStopsWhenItsLengthHasPassedUnlessItLoops) {
    auto once = source(levelClip(0.1f, 0.5f));
    auto looped = source(levelClip(0.1f, 0.5f));
    looped->setLoop(true);
    once->Play();
    looped->Play();
    // Five steps of 960 samples make 4800, the clip's full length, so the source must stop on
    // reaching the end and not one frame later.
    StepFrames(5, 0.02f);  // exactly the clip's 0.1 s
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(looped->isPlaying());
    StepFrames(1, 0.02f);
    EXPECT_FLOAT_EQ(peak(Engine::AudioMixer::lastFrame()), 0.5f) << "only the looping clip sounds";
}

TEST_F(AudioMixerTest, AClipOfAnotherRateKeepsItsLength) {
    auto s = source(levelClip(0.1f, 0.5f, 24000, 2));
    s->Play();
    // After 0.08 s, 1920 of the 2400 samples are used. Read at 48 kHz without conversion, the clip
    // would have ended after 0.05 s.
    StepFrames(4, 0.02f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.08f, 1e-4f);
    StepFrames(1, 0.02f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioMixerTest, DisablingOrDestroyingStopsTheSource) {
    auto s = source(levelClip(1.0f, 0.5f));
    s->Play();
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->setEnabled(true);
    // Playback is started again so that the object is destroyed while its source is sounding.
    s->Play();
    Engine::DestroyImmediate(s->gameObject());
    StepFrames(1, kFrame);
    EXPECT_EQ(peak(Engine::AudioMixer::lastFrame()), 0.0f);
    EXPECT_EQ(Engine::AudioMixer::playingCount(), 0);
}

TEST_F(AudioMixerTest, OutputsReceiveEveryFrameAndAWavRoundTrips) {
    std::vector<float> recorded;
    // The callback holds a reference to recorded, so it has to be removed before that vector goes
    // out of scope.
    const int token = Engine::AudioMixer::AddOutput(
        [&](std::span<const float> mix, int) { recorded.insert(recorded.end(), mix.begin(), mix.end()); });
    auto s = source(levelClip(1.0f, 0.5f));
    s->Play();
    StepFrames(3, kFrame);
    Engine::AudioMixer::RemoveOutput(token);
    StepFrames(1, kFrame);
    // Three frames of 800 stereo samples; the fourth frame came after the removal and must not be
    // added.
    ASSERT_EQ(recorded.size(), 3u * 800 * 2);

    auto clip = Engine::AudioClip::Decode(Engine::EncodeWav(recorded, 2, 48000), "mix");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples(), 2400);
    EXPECT_EQ(clip->channels(), 2);
    // Compared loosely, because the value has passed through the WAV encoder and decoder.
    EXPECT_NEAR(clip->data()[100], 0.5f, 1e-3f);
}

TEST_F(AudioMixerTest, DecodeRefusesWhatIsNotASound) {
    std::string error;
    EXPECT_EQ(Engine::AudioClip::Decode(Tech::Vesk::Testing::TextBytes("RIFF nonsense"), "x", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Empty input must be refused as well.
    EXPECT_EQ(Engine::AudioClip::Decode({}, "x", &error), nullptr);
}

} // namespace
} // namespace EngineTests
