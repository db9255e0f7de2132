#pragma once
// A sound player on a scene object. The audio mixer (engine/AudioMixer.h)
// renders every playing source into the frame's output; a source that is
// not looping stops once its clip's length has passed. Disabling the
// source or deactivating its object stops it.

#include <memory>

#include "engine/AudioClip.h"
#include "engine/Component.h"

namespace Engine {

class AudioSource : public Component {
public:
    /// The clip played (default none). Changing it stops playback.
    const std::shared_ptr<AudioClip>& clip() const noexcept { return clip_; }
    void setClip(std::shared_ptr<AudioClip> clip);
    /// Whether playback starts over at the end (default false).
    bool loop() const noexcept { return loop_; }
    void setLoop(bool loop) noexcept { loop_ = loop; }
    /// Gain 0..1 (default 1); values outside are clamped.
    float volume() const noexcept { return volume_; }
    void setVolume(float volume) noexcept;
    /// Silences the source without stopping it (default false).
    bool mute() const noexcept { return mute_; }
    void setMute(bool mute) noexcept { mute_ = mute; }

    /// Starts the clip from its beginning; nothing without a live clip or
    /// while the source is not active and enabled.
    void Play();
    /// Stops playback and rewinds.
    void Stop();
    /// True from Play until Stop or the clip's end.
    bool isPlaying() const noexcept { return playing_; }
    /// Seconds played of the current pass through the clip.
    float time() const;

protected:
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    friend class AudioMixer;
    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool playing_ = false;
    double position_ = 0.0;  // sample frames of the clip
};

} // namespace Engine
