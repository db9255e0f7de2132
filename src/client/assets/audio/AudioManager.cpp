/*
 * Plays clips through a growing list of channels and takes over the clip references it is given.
 * Play by name loads the clip and passes it to the other Play, which picks a channel, sets the
 * common volume and mute flag on its source and then starts it. Channels join the list in
 * NewChannel and leave it in Dispose.
 */
#include "client/assets/audio/AudioManager.h"

#include <exception>

#include "client/assets/AssetBus.h"
#include "client/core/IsAlive.h"
#include "engine/AudioClip.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Audio {

using Logger::Log;

std::shared_ptr<AudioChannel> AudioManager::Play(std::string_view name, bool loop) {
    auto clip = Assets::AssetBus::LoadAsset(name, Engine::AssetType::Of<Engine::AudioClip>());
    if (!clip) {
        Log::Error("Cannot find AudioClip : " + std::string(name));
        return nullptr;
    }
    return Play(std::move(clip), loop);
}

std::shared_ptr<AudioChannel> AudioManager::Play(std::shared_ptr<Assets::AssetRef> clip, bool loop) {
    if (!clip) return nullptr;
    try {
        auto channel = FindFreeChannel();
        if (channel && IsAlive(channel->AudioCom())) {
            // Both values are set before each start, because SetVolume skips idle channels and a
            // new source has received neither.
            channel->AudioCom()->setVolume(volume_);
            channel->AudioCom()->setMute(mute_);
            // An inactive source still returns its channel; the clip it did
            // not take is released below.
            if (channel->Play(clip, loop)) return channel;
        }
        clip->Dispose();
        return channel;
    } catch (...) {
        Log::Error("Play audio error", std::current_exception());
        // The failure may come before or after the channel took the clip. Disposing is right in
        // both cases, since a reference runs its callback only once.
        clip->Dispose();
        return nullptr;
    }
}

std::shared_ptr<AudioChannel> AudioManager::FindFreeChannel() {
    // The search goes in creation order: with the first two channels playing and the third idle,
    // the third is reused and no source is added.
    for (const auto& channel : channels_)
        if (!IsAlive(channel->AudioCom()) || !channel->AudioCom()->isPlaying()) return channel;
    return NewChannel();
}

std::shared_ptr<AudioChannel> AudioManager::NewChannel() {
    // Idle channels count towards the limit too, so a list of 8 refuses a ninth whatever its
    // channels are doing.
    if (static_cast<int>(channels_.size()) >= MaxChannelCount) {
        Log::Info("Max audio channel number : " + std::to_string(MaxChannelCount));
        return nullptr;
    }
    if (!IsAlive(sceneObject_)) {
        Log::Error("The SceneObject to which the sound was added has been destroyed");
        return nullptr;
    }
    auto source = sceneObject_->AddComponent<Engine::AudioSource>();
    if (!source) return nullptr;
    auto channel = std::make_shared<AudioChannel>(std::move(source));
    channels_.push_back(channel);
    return channel;
}

void AudioManager::SetVolume(float volume) {
    if (volume == volume_) return;
    volume_ = volume;
    for (const auto& channel : channels_)
        if (IsAlive(channel->AudioCom()) && channel->AudioCom()->isPlaying()) channel->AudioCom()->setVolume(volume);
}

void AudioManager::SetMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    for (const auto& channel : channels_)
        if (IsAlive(channel->AudioCom())) channel->AudioCom()->setMute(mute);
}

void AudioManager::StopAll() {
    // The stopped channels stay in the list, ready for reuse by later plays.
    for (const auto& channel : channels_) channel->Stop();
}

void AudioManager::Dispose() {
    for (const auto& channel : channels_) {
        // Stop must come before the destroy: with a dead source it returns early, leaving the clip
        // held and the channel registered with the scheduler.
        channel->Stop();
        Engine::Destroy(channel->AudioCom());
    }
    // With the list empty, a second call does nothing, such as the one from the destructor after
    // an explicit Dispose.
    channels_.clear();
}

} // namespace Tech::Vesk::Client::Audio
