// Writes the images and sounds of the test bundles into a copy of their
// source folders, so the tree holds no binary file:
//   vesk_test_media ui FOLDER    icon.png, corner.png, sheet.png, photo.jpg
//   vesk_test_media sfx FOLDER   click.wav, tune.ogg, chime.flac
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/TestMedia.h"

namespace {

// Replaces an existing file. If the open fails, the stream is already in a failed state and the
// write does nothing, so the final test covers both steps.
bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Encodes a 660 Hz sine at 0.3 of full scale; libsndfile picks container and codec from the
// format.
bool writeTone(const std::string& path, int format, float seconds, int rate, int channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<float> samples;
    // The fraction is cut off: 0.25 s at 22050 Hz is 5512.5, which gives 5512 frames.
    const int frames = static_cast<int>(seconds * static_cast<float>(rate));
    // Samples are interleaved, and each channel of a frame gets the same value.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(0.3f * std::sin(6.2831853f * 660.0f * static_cast<float>(i) / static_cast<float>(rate)));
    // Counts frames, not floats: 24000 stereo frames take 48000 samples.
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    // The close comes first in the condition so that it runs even after a short write.
    return sf_close(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vesk_test_media ui|sfx FOLDER\n", stderr);
        return 2;
    }
    using namespace Tech::Vesk::Testing;
    const std::string kind = argv[1];
    // The folder must exist already, since opening a file creates no directories.
    const std::string dir = std::string(argv[2]) + "/";
    bool ok = true;
    if (kind == "ui") {
        // The chain stops at the first failure, leaving later files unwritten. The icon is a
        // checkerboard: (0,0) has an even sum and is blue, (1,0) is yellow.
        ok = save(dir + "icon.png", MakePng(16, 16, [](int x, int y) {
                 return (x + y) % 2 ? Engine::Color32{255, 200, 0, 255} : Engine::Color32{40, 40, 200, 255};
             })) &&
             save(dir + "corner.png", MakePng(16, 16, Engine::Color32{0, 255, 0, 255})) &&
             save(dir + "sheet.png", MakePng(32, 8, Engine::Color32{128, 128, 128, 255})) &&
             save(dir + "photo.jpg", MakeJpeg(8, 8, Engine::Color32{200, 50, 50, 255}));
    } else if (kind == "sfx") {
        ok = save(dir + "click.wav", MakeWav(0.1f, 44100, 1)) &&
             writeTone(dir + "tune.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.5f, 48000, 2) &&
             writeTone(dir + "chime.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.25f, 22050, 1);
    } else {
        std::fprintf(stderr, "vesk_test_media: unknown kind '%s'\n", kind.c_str());
        return 2;
    }
    if (!ok) {
        std::fprintf(stderr, "vesk_test_media: cannot write the %s media into %s\n", kind.c_str(), argv[2]);
        return 1;
    }
    return 0;
}
