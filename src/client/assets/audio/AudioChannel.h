#pragma once
// AudioChannel: one engine audio source and the counted reference of the
// clip it plays, so the clip's asset stays loaded while it plays. The
// channel looks at its playback about once a second on the frame scheduler
// and releases the clip once playback has ended.

#include <memory>

#include "client/assets/AssetRefHandler.h"
#include "client/core/IOnFrame.h"
#include "engine/AudioSource.h"

namespace Tech::Vesk::Client::Audio {

class AudioChannel : public IOnFrame, public std::enable_shared_from_this<AudioChannel> {
public:
    /// Held by std::shared_ptr (the frame scheduler shares it while it plays).
    explicit AudioChannel(std::shared_ptr<Engine::AudioSource> audioCom) : audioCom_(std::move(audioCom)) {}

    const std::shared_ptr<Engine::AudioSource>& AudioCom() const noexcept { return audioCom_; }
    /// The reference of the clip playing, or null.
    const std::shared_ptr<Assets::AssetRef>& Clip() const noexcept { return assetHandler_.Target(); }

    /// Takes over `asset` and plays its clip. Returns false when the channel
    /// did not take it: null asset, destroyed source, or a source that is not
    /// active and enabled (logged).
    bool Play(std::shared_ptr<Assets::AssetRef> asset, bool loop);
    /// Stops playback and releases the clip.
    void Stop();
    /// 1 while playing; otherwise releases the clip and ends its registration.
    float OnFrame() override;
    std::string ToString() const override { return "AudioChannel"; }

private:
    std::shared_ptr<Engine::AudioSource> audioCom_;
    Assets::AssetRefHandler assetHandler_;
};

} // namespace Tech::Vesk::Client::Audio
