#pragma once
// The headless mixer: once per frame, after routines, the player renders
// every playing audio source into a stereo float buffer covering the
// frame's unscaled time at the output sample rate (48 kHz unless set). The
// buffer goes to each output, and stays readable until the next frame.
//
// Each source is resampled from its clip's rate by linear interpolation;
// mono clips feed both sides, clips with more than two channels give their
// first two. A source's gain is its volume, or 0 while muted. The mix is
// not clipped: values beyond -1..1 are left to the output.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class AudioSource;

class AudioMixer {
public:
    /// Output channels: left and right, interleaved.
    static constexpr int kChannels = 2;
    /// Receives each frame's mix on the main thread (never empty).
    using Output = std::function<void(std::span<const float> interleaved, int sampleRate)>;

    /// Output sample frames per second (default 48000).
    static int sampleRate();
    /// Sets the output rate (8000..192000, else std::invalid_argument);
    /// takes effect from the next frame.
    static void setSampleRate(int rate);

    /// Adds an output; returns the token that removes it (0 for an empty one).
    static int AddOutput(Output output);
    static void RemoveOutput(int token);

    /// The last frame's mix (empty before the first frame that had time).
    static std::span<const float> lastFrame();
    /// Sources playing now.
    static int playingCount();

    /// Mixes `frames` sample frames of every playing source into the
    /// returned buffer (the player calls it once per frame; benches call it
    /// directly). Sources that reach their clip's end stop.
    static std::span<const float> Render(int frames);
    /// Renders the sample frames that `seconds` more of time cover and sends
    /// them to the outputs.
    static void Advance(double seconds);
    /// Forgets every source, the pending fraction of a sample and the last
    /// frame (for a new player); outputs stay.
    static void Reset();

private:
    friend class AudioSource;
    static void start(const std::shared_ptr<AudioSource>& source);
};

/// Writes interleaved float samples as a 16-bit PCM WAV file; false with the
/// reason in `error` when it cannot.
bool WriteWavFile(const std::string& path, std::span<const float> interleaved, int channels, int sampleRate,
                  std::string* error = nullptr);
/// The same WAV file as bytes (empty with the reason in `error` on failure).
std::vector<uint8_t> EncodeWav(std::span<const float> interleaved, int channels, int sampleRate,
                               std::string* error = nullptr);

} // namespace Engine
