#pragma once
// Test media made on the fly: PNG and JPEG images of a solid colour or a
// pattern, WAV sounds of a sine tone, and bundles built from them, so no
// binary file is kept in the tree.

#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/AssetBundleBuilder.h"
#include "engine/AudioMixer.h"
#include "engine/Color.h"

namespace Tech::Vesk::Testing {

namespace detail {
inline void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace detail

/// A `w` x `h` PNG; pixel (x, y) counted from the top row has `pixel(x, y)`.
template <class F>
std::vector<uint8_t> MakePng(int w, int h, F pixel) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Engine::Color32 c = pixel(x, y);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::vector<uint8_t> out;
    stbi_write_png_to_func(detail::appendBytes, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

inline std::vector<uint8_t> MakePng(int w, int h, Engine::Color32 color) {
    return MakePng(w, h, [color](int, int) { return color; });
}

inline std::vector<uint8_t> MakeJpeg(int w, int h, Engine::Color32 color) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {color.r, color.g, color.b});
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(detail::appendBytes, &out, w, h, 3, rgb.data(), 95);
    return out;
}

/// A sine tone of `hz` at `amplitude`, `seconds` long, as a 16-bit WAV file.
inline std::vector<uint8_t> MakeWav(float seconds, int rate = 48000, int channels = 1, float hz = 440.0f,
                                    float amplitude = 0.5f) {
    const int frames = static_cast<int>(seconds * static_cast<float>(rate));
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int i = 0; i < frames; ++i) {
        const float v = amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) / static_cast<float>(rate));
        for (int c = 0; c < channels; ++c) samples.push_back(v);
    }
    return Engine::EncodeWav(samples, channels, rate);
}

/// A constant-level WAV (every sample `level`): mixes of it are easy to check.
inline std::vector<uint8_t> MakeLevelWav(float seconds, float level, int rate = 48000) {
    std::vector<float> samples(static_cast<size_t>(seconds * static_cast<float>(rate)), level);
    return Engine::EncodeWav(samples, 1, rate);
}

inline std::vector<uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

/// An asset to pack, with the source path derived from the name and type.
inline Engine::BundleAsset Asset(std::string name, std::string type, std::vector<uint8_t> data) {
    const char* ext = type == "Sprite" || type == "Texture2D" ? ".png"
                      : type == "AudioClip"                   ? ".wav"
                      : type == "GameObject"                  ? ".template.json"
                      : type == "Material"                    ? ".material.json"
                      : type == "Font"                        ? ".ttf"
                      : type == "Scene"                       ? ".scene"
                                                              : ".txt";
    std::string path = name + "_" + type + ext;
    return {std::move(name), std::move(type), std::move(path), std::move(data), {}, {}, {}};
}

/// The bytes of a bundle holding `assets`; throws std::runtime_error when one is refused.
inline std::vector<uint8_t> BuildBundle(const std::string& name, std::vector<Engine::BundleAsset> assets,
                                        bool streamedScenes = false) {
    Engine::AssetBundleBuilder builder(name);
    builder.SetStreamedScenes(streamedScenes);
    std::string error;
    for (auto& a : assets)
        if (!builder.Add(std::move(a), error)) throw std::runtime_error("test bundle " + name + ": " + error);
    auto bytes = builder.Build(error);
    if (bytes.empty()) throw std::runtime_error("test bundle " + name + ": " + error);
    return bytes;
}

} // namespace Tech::Vesk::Testing
