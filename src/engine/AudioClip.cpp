/*
 * Builds clips of interleaved floats, either silent or decoded by libsndfile from bytes in memory.
 * Decode wraps the bytes in a MemoryFile, which libsndfile reads through the vio callbacks, then
 * checks shape and length before it allocates and reads the samples. Throughout, data_ holds
 * samples_ * channels_ values; SetData's bounds check and code that indexes by frame rely on that.
 */
#include "engine/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Engine {
namespace {

constexpr int kMaxChannels = 8;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
// One hour of 48 kHz stereo: anything larger is not a game sound.
constexpr sf_count_t kMaxSampleValues = sf_count_t(48000) * 2 * 3600;

bool validShape(int channels, int frequency) {
    return channels >= 1 && channels <= kMaxChannels && frequency >= kMinRate && frequency <= kMaxRate;
}

// libsndfile reads from memory through these callbacks.
struct MemoryFile {
    std::span<const uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t vioLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// Clamping to 0..size keeps the position inside the bytes, so the subtraction and the pointer in
// vioRead stay in range.
sf_count_t vioSeek(sf_count_t offset, int whence, void* user) {
    auto& file = *static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file.bytes.size());
    sf_count_t target = offset;
    if (whence == SEEK_CUR) target = file.position + offset;
    else if (whence == SEEK_END) target = size + offset;
    file.position = std::clamp<sf_count_t>(target, 0, size);
    return file.position;
}

// Gives fewer bytes near the end: with 100 bytes and position 90, a request for 64 copies 10 and
// returns 10, and the next one returns 0.
sf_count_t vioRead(void* out, sf_count_t count, void* user) {
    auto& file = *static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file.bytes.size());
    const sf_count_t n = std::clamp<sf_count_t>(size - file.position, 0, count);
    std::memcpy(out, file.bytes.data() + file.position, static_cast<size_t>(n));
    file.position += n;
    return n;
}

// The callback table has a slot for writing, but Decode opens the sound for reading.
sf_count_t vioWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t vioTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

} // namespace

AudioClip::AudioClip(std::string name, int samples, int channels, int frequency)
    : Asset(std::move(name)), samples_(samples), channels_(channels), frequency_(frequency),
      data_(static_cast<size_t>(samples) * static_cast<size_t>(channels)) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
    if (lengthSamples < 1 || !validShape(channels, frequency))
        throw std::invalid_argument("an audio clip needs >= 1 sample, 1.." + std::to_string(kMaxChannels) +
                                    " channels and " + std::to_string(kMinRate) + ".." + std::to_string(kMaxRate) +
                                    " Hz");
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), lengthSamples, channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes, std::string name, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<AudioClip> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{vioLength, vioSeek, vioRead, vioWrite, vioTell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sound) return fail(sf_strerror(nullptr));
    // Closes the handle on each return below. Declared after `file`, it is destroyed first, while
    // the memory libsndfile reads from still exists.
    struct Closer {
        SNDFILE* s;
        ~Closer() { sf_close(s); }
    } closer{sound};
    if (!validShape(info.channels, info.samplerate))
        return fail("unsupported shape: " + std::to_string(info.channels) + " channels at " +
                    std::to_string(info.samplerate) + " Hz");
    if (info.frames < 1) return fail("no samples");
    // The cap counts values over all channels, so stereo may have 172,800,000 frames. It also
    // keeps the casts to int below in range.
    if (info.frames > kMaxSampleValues / info.channels) return fail("longer than one hour");
    std::shared_ptr<AudioClip> clip(
        new AudioClip(std::move(name), static_cast<int>(info.frames), info.channels, info.samplerate));
    const sf_count_t read = sf_readf_float(sound, clip->data_.data(), info.frames);
    if (read < 1) return fail("cannot read samples: " + std::string(sf_strerror(sound)));
    if (read < info.frames) {
        // A file cut short keeps what it holds.
        clip->samples_ = static_cast<int>(read);
        // Shrinks the data along with samples_, so that the two still agree.
        clip->data_.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
    }
    return clip;
}

bool AudioClip::SetData(std::span<const float> samples, int offset) {
    if (offset < 0 || samples.size() % static_cast<size_t>(channels_) != 0) return false;
    const size_t start = static_cast<size_t>(offset) * static_cast<size_t>(channels_);
    // Compares with the room left instead of adding, so a huge size cannot wrap. A stereo clip of
    // 100 frames holds 200 values; offset 90 starts at 180 and leaves room for 20.
    if (start > data_.size() || samples.size() > data_.size() - start) return false;
    std::copy(samples.begin(), samples.end(), data_.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

} // namespace Engine
