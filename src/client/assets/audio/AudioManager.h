#pragma once
// AudioManager: plays clips on a pool of at most 8 audio channels on a host
// scene object, with a common volume and mute flag. Idle channels are
// reused; a ninth sound while all eight play is dropped (logged at info
// level), never queued, and no playing sound is cut off. Game code makes as
// many managers as it wants, one per host object. Main thread only.
//
// Play takes over the clip reference it is given in every case: when no
// channel takes the clip (all busy, host gone, source inactive, a failure)
// the reference is released at once, so no count is left behind.

#include <memory>
#include <string_view>
#include <vector>

#include "client/assets/AssetRef.h"
#include "client/assets/audio/AudioChannel.h"
#include "engine/GameObject.h"

namespace Tech::Vesk::Client::Audio {

class AudioManager {
public:
    static constexpr int MaxChannelCount = 8;

    /// A manager without channels; sources are added to `go`.
    explicit AudioManager(std::shared_ptr<Engine::GameObject> go) : sceneObject_(std::move(go)) {}
    ~AudioManager() { Dispose(); }
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    /// Loads the clip `name` through AssetBus and plays it; null when it
    /// cannot be loaded or no channel takes it.
    std::shared_ptr<AudioChannel> Play(std::string_view name, bool loop = false);
    /// Plays an already loaded clip; the reference is the manager's from now
    /// on (see the file comment).
    std::shared_ptr<AudioChannel> Play(std::shared_ptr<Assets::AssetRef> clip, bool loop = false);
    /// Stops every channel.
    void StopAll();
    /// The first idle channel, else a new one, else null.
    std::shared_ptr<AudioChannel> FindFreeChannel();
    /// A new channel, or null at the limit or without host.
    std::shared_ptr<AudioChannel> NewChannel();

    float Volume() const noexcept { return volume_; }
    /// Applies to the channels playing now and to later plays.
    void SetVolume(float volume);
    bool Mute() const noexcept { return mute_; }
    /// Applies to every channel, idle ones too.
    void SetMute(bool mute);

    /// The channels in creation order.
    const std::vector<std::shared_ptr<AudioChannel>>& Channels() const noexcept { return channels_; }
    const std::shared_ptr<Engine::GameObject>& SceneObject() const noexcept { return sceneObject_; }

    /// Stops every channel, destroys its audio source and forgets it.
    void Dispose();

private:
    std::vector<std::shared_ptr<AudioChannel>> channels_;
    std::shared_ptr<Engine::GameObject> sceneObject_;
    float volume_ = 1.0f;
    bool mute_ = false;
};

} // namespace Tech::Vesk::Client::Audio
