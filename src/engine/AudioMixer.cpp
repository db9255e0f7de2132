/*
 * Mixes playing sources into one stereo buffer and encodes float samples as 16-bit WAV. Advance
 * turns elapsed time into whole frames, calls Render and passes the result to the outputs; Render
 * resamples each voice with mixVoice and drops those that ended. One shared MixerState holds the
 * voices, the buffer and the outputs without locking, so calls belong on one thread. The spans
 * from Render and lastFrame view that buffer and hold until the next Render or Reset.
 */
#include "engine/AudioMixer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "engine/AudioSource.h"
#include "engine/Debug.h"
#include "engine/TypeName.h"
#include "engine/internal/Alive.h"

namespace Engine {
namespace {

struct MixerState {
    int sampleRate = 48000;
    double pendingFrames = 0.0;  // the fraction of a sample frame not rendered yet
    // Weak, so the mixer does not keep a source alive; Render erases expired entries.
    std::vector<std::weak_ptr<AudioSource>> voices;
    std::vector<float> buffer;
    std::vector<std::pair<int, AudioMixer::Output>> outputs;
    int nextToken = 1;
};

MixerState& state() {
    static MixerState s;
    return s;
}

// Adds `frames` output frames of `source` into `out`; returns false once the
// source has reached its clip's end (and was not looping).
bool mixVoice(const AudioClip& clip, float gain, double step, float* out, int frames,
              double& position, bool loop) {
    const int length = clip.samples();
    const int channels = clip.channels();
    const float* data = clip.data().data();
    const int right = channels > 1 ? 1 : 0;
    for (int i = 0; i < frames; ++i) {
        if (position >= length) {
            if (!loop) return false;
            // Keeps the overshoot so that the loop stays in time: with length 100, position 100.5
            // continues at 0.5.
            position = std::fmod(position, static_cast<double>(length));
        }
        // A silent voice skips the mixing but still advances, so it comes back where it would have
        // been.
        if (gain != 0.0f) {
            const int index = static_cast<int>(position);
            // Position 2.5 gives index 2 and frac 0.5, halfway between frames 2 and 3.
            const float frac = static_cast<float>(position - index);
            int nextIndex = index + 1;
            // The last frame has no successor: a loop blends towards frame 0, otherwise the frame
            // is blended with itself and holds its value.
            if (nextIndex >= length) nextIndex = loop ? 0 : index;
            const float* a = data + static_cast<size_t>(index) * static_cast<size_t>(channels);
            const float* b = data + static_cast<size_t>(nextIndex) * static_cast<size_t>(channels);
            out[2 * i] += gain * (a[0] + (b[0] - a[0]) * frac);
            out[2 * i + 1] += gain * (a[right] + (b[right] - a[right]) * frac);
        }
        position += step;
    }
    // Reports an end reached on the last output frame right away, so the source stops in this
    // Render and not in the next.
    if (position >= length && !loop) return false;
    return true;
}

} // namespace

int AudioMixer::sampleRate() { return state().sampleRate; }

void AudioMixer::setSampleRate(int rate) {
    if (rate < 8000 || rate > 192000)
        throw std::invalid_argument("audio sample rate " + std::to_string(rate) + " is outside 8000..192000");
    state().sampleRate = rate;
}

int AudioMixer::AddOutput(Output output) {
    if (!output) return 0;
    auto& s = state();
    const int token = s.nextToken++;
    s.outputs.emplace_back(token, std::move(output));
    return token;
}

void AudioMixer::RemoveOutput(int token) {
    std::erase_if(state().outputs, [token](const auto& entry) { return entry.first == token; });
}

std::span<const float> AudioMixer::lastFrame() { return state().buffer; }

int AudioMixer::playingCount() {
    int count = 0;
    for (const auto& voice : state().voices)
        if (auto source = voice.lock(); source && source->isPlaying()) ++count;
    return count;
}

void AudioMixer::start(const std::shared_ptr<AudioSource>& source) {
    auto& voices = state().voices;
    // A source stopped and restarted between two Renders is still listed; a second entry would mix
    // it twice and advance its position twice.
    for (const auto& voice : voices)
        if (voice.lock() == source) return;
    voices.push_back(source);
}

std::span<const float> AudioMixer::Render(int frames) {
    auto& s = state();
    s.buffer.assign(static_cast<size_t>(std::max(frames, 0)) * kChannels, 0.0f);
    if (frames <= 0) return s.buffer;
    for (auto& voice : s.voices) {
        auto source = voice.lock();
        if (!source || !source->playing_ || !detail::alive(source) || !detail::alive(source->clip_)) {
            if (source) source->playing_ = false;
            // A reset entry counts as expired, so the erase after the loop removes it without
            // disturbing the iteration.
            voice.reset();
            continue;
        }
        const AudioClip& clip = *source->clip_;
        const float gain = source->mute_ ? 0.0f : source->volume_;
        // Clip frames per output frame: a 24000 Hz clip at 48000 Hz steps by 0.5.
        const double step = static_cast<double>(clip.frequency()) / s.sampleRate;
        if (!mixVoice(clip, gain, step, s.buffer.data(), frames, source->position_, source->loop_)) {
            source->playing_ = false;
            source->position_ = 0.0;
            voice.reset();
        }
    }
    std::erase_if(s.voices, [](const std::weak_ptr<AudioSource>& v) { return v.expired(); });
    return s.buffer;
}

void AudioMixer::Advance(double seconds) {
    auto& s = state();
    // Written as a negation so that NaN is refused too.
    if (!(seconds > 0.0)) return;
    // The fraction carries over: at 48 kHz, 1/144 s is 333.33 frames, so successive calls render
    // 333, 333 and 334.
    s.pendingFrames += seconds * s.sampleRate;
    // Frame times arrive as floats: 0.02 s is a hair under 960 samples, so a
    // small tolerance keeps whole frames whole.
    const double whole = std::floor(s.pendingFrames + 1e-3);
    // The tolerance can round up past what was pending, which would leave a tiny negative rest.
    s.pendingFrames = std::max(0.0, s.pendingFrames - whole);
    // Renders ten seconds at most. The rest of a longer stall is dropped, as `whole` has already
    // left pendingFrames: 12 s at 48 kHz gives 480,000 frames.
    const int frames = static_cast<int>(std::min(whole, 10.0 * s.sampleRate));
    if (frames <= 0) return;
    auto mix = Render(frames);
    // The copy lets an output add or remove outputs while it is called; one removed meanwhile
    // still gets this frame.
    for (const auto& [token, output] : std::vector(s.outputs)) {
        try {
            output(mix, s.sampleRate);
        } catch (...) {
            Debug::LogError("Audio output threw " + DescribeCurrentException());
        }
    }
}

void AudioMixer::Reset() {
    auto& s = state();
    for (const auto& voice : s.voices)
        if (auto source = voice.lock()) source->playing_ = false;
    s.voices.clear();
    s.buffer.clear();
    s.pendingFrames = 0.0;
}

// ---- WAV files ---------------------------------------------------------------

namespace {

struct GrowingFile {
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t growLength(void* user) { return static_cast<sf_count_t>(static_cast<GrowingFile*>(user)->bytes.size()); }
sf_count_t growSeek(sf_count_t offset, int whence, void* user) {
    auto& f = *static_cast<GrowingFile*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR) target = f.position + offset;
    else if (whence == SEEK_END) target = static_cast<sf_count_t>(f.bytes.size()) + offset;
    // There is no upper limit: a write past the end makes growWrite fill the gap with zeros.
    f.position = std::max<sf_count_t>(target, 0);
    return f.position;
}
sf_count_t growRead(void* out, sf_count_t count, void* user) {
    auto& f = *static_cast<GrowingFile*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(f.bytes.size()) - f.position, 0, count);
    std::memcpy(out, f.bytes.data() + f.position, static_cast<size_t>(n));
    f.position += n;
    return n;
}
// Overwrites in place and grows only past the end, so libsndfile can go back and rewrite the
// header without losing the samples after it.
sf_count_t growWrite(const void* in, sf_count_t count, void* user) {
    auto& f = *static_cast<GrowingFile*>(user);
    const auto end = static_cast<size_t>(f.position + count);
    if (f.bytes.size() < end) f.bytes.resize(end);
    std::memcpy(f.bytes.data() + f.position, in, static_cast<size_t>(count));
    f.position += count;
    return count;
}
sf_count_t growTell(void* user) { return static_cast<GrowingFile*>(user)->position; }

bool writeSamples(SNDFILE* sound, std::span<const float> interleaved, int channels, std::string* error) {
    // Clip here, as a 16-bit file cannot hold more.
    sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
    const bool ok = sf_writef_float(sound, interleaved.data(), frames) == frames;
    if (!ok && error) *error = sf_strerror(sound);
    return ok;
}

bool validWav(std::span<const float> interleaved, int channels, int sampleRate, std::string* error) {
    // The channel test comes first, as the remainder would divide by zero for 0 channels.
    if (channels < 1 || channels > 8 || sampleRate < 1000 || interleaved.size() % static_cast<size_t>(channels) != 0) {
        if (error) *error = "bad WAV shape: " + std::to_string(channels) + " channels, " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    return true;
}

} // namespace

bool WriteWavFile(const std::string& path, std::span<const float> interleaved, int channels, int sampleRate,
                  std::string* error) {
    if (!validWav(interleaved, channels, sampleRate, error)) return false;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sound) {
        if (error) *error = std::string(sf_strerror(nullptr)) + " (" + path + ")";
        return false;
    }
    const bool ok = writeSamples(sound, interleaved, channels, error);
    // sf_close stands on the left so that it runs even after a failed write.
    return sf_close(sound) == 0 && ok;
}

std::vector<uint8_t> EncodeWav(std::span<const float> interleaved, int channels, int sampleRate, std::string* error) {
    if (!validWav(interleaved, channels, sampleRate, error)) return {};
    GrowingFile file;
    SF_VIRTUAL_IO io{growLength, growSeek, growRead, growWrite, growTell};
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sound) {
        if (error) *error = sf_strerror(nullptr);
        return {};
    }
    const bool ok = writeSamples(sound, interleaved, channels, error);
    // Closing completes the header through growWrite, so the bytes are taken only afterwards.
    sf_close(sound);
    return ok ? std::move(file.bytes) : std::vector<uint8_t>();
}

} // namespace Engine
