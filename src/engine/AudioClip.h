#pragma once
// Audio clips: decoded sample data with a sample rate and a channel count.
// Samples are floats in -1..1, interleaved by channel.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Asset.h"

namespace Engine {

class AudioClip final : public Asset {
public:
    /// A silent clip of `lengthSamples` sample frames; throws
    /// std::invalid_argument for a length < 1, 1..8 channels or a rate
    /// outside 1000..384000.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
    /// Decodes WAV, OGG (Vorbis) or FLAC bytes; null when they are not such
    /// a file or hold no samples (the reason in `error`).
    static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name,
                                             std::string* error = nullptr);

    /// Sample frames per channel.
    int samples() const noexcept { return samples_; }
    int channels() const noexcept { return channels_; }
    /// Sample frames per second.
    int frequency() const noexcept { return frequency_; }
    /// Seconds.
    float length() const noexcept { return static_cast<float>(samples_) / static_cast<float>(frequency_); }

    /// The interleaved samples.
    std::span<const float> data() const noexcept { return data_; }
    /// Writes interleaved samples from sample frame `offset` on; false when
    /// they do not fit.
    bool SetData(std::span<const float> samples, int offset);

private:
    AudioClip(std::string name, int samples, int channels, int frequency);
    int samples_;
    int channels_;
    int frequency_;
    std::vector<float> data_;
};

} // namespace Engine
