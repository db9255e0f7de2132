/*
 * Keeps playback as a flag and a position in sample frames, which the mixer reaches as a friend
 * class; Play rewinds and hands the source to the mixer, Stop only resets the two.
 */
#include "engine/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioMixer.h"
#include "engine/internal/Alive.h"

namespace Engine {

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) noexcept {
    // Comparisons with NaN are all false, so std::clamp could not bound it.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Play() {
    if (!detail::alive(clip_) || !isActiveAndEnabled()) return;
    position_ = 0.0;
    playing_ = true;
    AudioMixer::start(std::static_pointer_cast<AudioSource>(shared_from_this()));
}

void AudioSource::Stop() {
    playing_ = false;
    position_ = 0.0;
}

float AudioSource::time() const {
    return detail::alive(clip_) ? static_cast<float>(position_ / clip_->frequency()) : 0.0f;
}

} // namespace Engine
