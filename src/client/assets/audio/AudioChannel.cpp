/*
 * Plays a clip and holds its reference until Stop is called or OnFrame, driven by the frame
 * scheduler, finds that playback is over.
 */
#include "client/assets/audio/AudioChannel.h"

#include "client/core/FrameBus.h"
#include "client/core/IsAlive.h"
#include "engine/AudioClip.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Audio {

bool AudioChannel::Play(std::shared_ptr<Assets::AssetRef> asset, bool loop) {
    if (!asset || !IsAlive(audioCom_)) return false;
    if (!audioCom_->isActiveAndEnabled()) {
        Logger::Log::Error("Audio Channel is not active");
        return false;
    }
    // From here on the channel owns the reference and reports true, even if the asset gives no
    // clip; OnFrame then releases it.
    assetHandler_.Set(std::move(asset));
    auto held = assetHandler_.Get();
    audioCom_->setClip(held ? held->AsAudioClip() : nullptr);
    audioCom_->setLoop(loop);
    audioCom_->Play();
    FrameBus::Add(shared_from_this(), false);
    return true;
}

void AudioChannel::Stop() {
    // With a destroyed source nothing is released here; the next OnFrame does that.
    if (!IsAlive(audioCom_)) return;
    audioCom_->Stop();
    assetHandler_.Dispose();
    FrameBus::Remove(this);
}

float AudioChannel::OnFrame() {
    if (IsAlive(audioCom_) && audioCom_->isPlaying()) return 1.0f;
    assetHandler_.Dispose();
    return -1.0f;
}

} // namespace Tech::Vesk::Client::Audio
