// Writes the images of the example package's bundles into a copy of their
// source folders, so the tree holds no binary file:
//   vesk_example_media font FOLDER FONT.ttf    font.png, a 5x7 pixel font of digits, "%" and ".";
//                                              title.ttf, a copy of FONT.ttf (the texts' font)
//   vesk_example_media ui_common_init FOLDER   panel.png, button.png
//   vesk_example_media update FOLDER           background.png, progress.png, progress_frame.png
//   vesk_example_media game FOLDER             tile_0..5.png, board.png, select.png, button.png and the
//                                              sounds swap, refuse, match, cascade, win and lose (.wav)
#include <sndfile.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

bool writePng(const std::string& path, int w, int h, const std::function<Rgba(int x, int y)>& pixel) {
    std::vector<uint8_t> data(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = pixel(x, y);
            uint8_t* p = &data[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return stbi_write_png(path.c_str(), w, h, 4, data.data(), w * 4) != 0;
}

// Seven rows of five pixels per glyph, the high bit leftmost.
struct Glyph {
    char ch;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
};
constexpr int kCell = 6, kScale = 4;  // a 5x7 glyph in a 6x8 cell, each pixel 4x4

bool writeFont(const std::string& dir) {
    const int count = static_cast<int>(std::size(kGlyphs));
    const int w = count * kCell * kScale, h = 8 * kScale;
    const bool image = writePng(dir + "font.png", w, h, [&](int x, int y) {
        const Glyph& g = kGlyphs[x / (kCell * kScale)];
        const int gx = (x / kScale) % kCell, gy = y / kScale;
        const bool on = gx < 5 && gy < 7 && (g.rows[gy] >> (4 - gx) & 1);
        return on ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
    });
    // Where each glyph sits in the atlas, in pixels from its top-left corner.
    std::FILE* table = std::fopen((dir + "font_glyphs.txt").c_str(), "w");
    if (!table) return false;
    for (int i = 0; i < count; ++i)
        std::fprintf(table, "%c %d 0 %d %d\n", kGlyphs[i].ch, i * kCell * kScale, 5 * kScale, 7 * kScale);
    return std::fclose(table) == 0 && image;
}

// The texts' font comes from the system, never from the tree.
bool copyFont(const std::string& dir, const std::string& font) {
    std::error_code error;
    std::filesystem::copy_file(font, dir + "title.ttf", std::filesystem::copy_options::overwrite_existing, error);
    if (error) std::fprintf(stderr, "vesk_example_media: cannot copy the font '%s': %s\n", font.c_str(), error.message().c_str());
    return !error;
}

bool writeCommonUi(const std::string& dir) {
    return writePng(dir + "panel.png", 64, 64,
                    [](int x, int y) {
                        const bool edge = x < 2 || y < 2 || x > 61 || y > 61;
                        return edge ? Rgba{255, 214, 102, 255} : Rgba{34, 40, 64, 230};
                    }) &&
           writePng(dir + "button.png", 128, 48, [](int, int y) {
               const auto shade = static_cast<uint8_t>(200 - y * 2);
               return Rgba{shade, static_cast<uint8_t>(shade / 2 + 60), 40, 255};
           });
}

bool writeUpdateScreen(const std::string& dir) {
    return writePng(dir + "background.png", 108, 192,
                    [](int x, int y) {
                        return Rgba{static_cast<uint8_t>(20 + y / 4), static_cast<uint8_t>(30 + x / 6),
                                    static_cast<uint8_t>(90 + y / 3), 255};
                    }) &&
           writePng(dir + "progress_frame.png", 800, 64,
                    [](int x, int y) {
                        const bool edge = x < 3 || y < 3 || x > 796 || y > 60;
                        return edge ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 160};
                    }) &&
           writePng(dir + "progress.png", 776, 44, [](int x, int) {
               return Rgba{static_cast<uint8_t>(80 + x / 6), 220, 120, 255};
           });
}

// The game's tiles: a colour and a shape per kind, so kinds differ for
// every eye (circle, rounded square, diamond, twice over).
constexpr Rgba kTileColours[] = {{232, 84, 96, 255},  {247, 168, 64, 255}, {240, 222, 90, 255},
                                 {104, 200, 120, 255}, {84, 160, 236, 255}, {176, 118, 226, 255}};
constexpr int kTileSize = 112;

bool writeTile(const std::string& dir, int kind) {
    const Rgba colour = kTileColours[kind];
    return writePng(dir + "tile_" + std::to_string(kind) + ".png", kTileSize, kTileSize, [&](int x, int y) {
        const float half = kTileSize / 2.0f;
        const float dx = std::fabs(x + 0.5f - half) / half, dy = std::fabs(y + 0.5f - half) / half;
        float inside = 0;  // > 0 inside the shape, in parts of the half size
        switch (kind % 3) {
            case 0: inside = 0.9f - std::hypot(dx, dy); break;
            case 1: inside = 0.84f - std::max(dx, dy); break;
            default: inside = 1.0f - (dx + dy); break;
        }
        if (inside <= 0) return Rgba{0, 0, 0, 0};
        const float alpha = std::min(1.0f, inside * half);  // a pixel-wide soft edge
        // Lighter towards the top left, a highlight where light would catch it.
        const float shade = std::clamp(0.75f + 0.35f * (static_cast<float>(kTileSize - y - x) / (2.0f * kTileSize)), 0.0f, 1.2f);
        const bool glint = std::hypot(x - half * 0.65f, y - half * 0.6f) < kTileSize * 0.09f;
        auto channel = [&](uint8_t c) {
            return static_cast<uint8_t>(glint ? 250 : std::min(255.0f, static_cast<float>(c) * shade));
        };
        return Rgba{channel(colour.r), channel(colour.g), channel(colour.b), static_cast<uint8_t>(alpha * 255)};
    });
}

// A short tone that falls silent, per sound: frequencies and length.
struct Tone {
    const char* name;
    float from, to;  // Hz at the start and at the end
    float seconds;
};
constexpr Tone kTones[] = {{"swap", 520, 660, 0.08f},   {"refuse", 220, 160, 0.15f}, {"match", 660, 880, 0.12f},
                           {"cascade", 660, 1320, 0.25f}, {"win", 523, 1046, 0.5f},  {"lose", 330, 165, 0.5f}};
constexpr int kSampleRate = 22050;

bool writeTone(const std::string& dir, const Tone& tone) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const std::string path = dir + tone.name + ".wav";
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const int count = static_cast<int>(tone.seconds * kSampleRate);
    std::vector<float> samples(static_cast<size_t>(count));
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        phase += 2 * 3.14159265358979 * (tone.from + (tone.to - tone.from) * t) / kSampleRate;
        samples[static_cast<size_t>(i)] = static_cast<float>(0.4 * std::sin(phase)) * (1 - t) * std::min(1.0f, t * 50);
    }
    const bool written = sf_writef_float(file, samples.data(), count) == count;
    return sf_close(file) == 0 && written;
}

bool writeGame(const std::string& dir) {
    bool ok = true;
    for (int kind = 0; kind < static_cast<int>(std::size(kTileColours)); ++kind) ok = ok && writeTile(dir, kind);
    for (const Tone& tone : kTones) ok = ok && writeTone(dir, tone);
    return ok &&
           writePng(dir + "board.png", 980, 980,
                    [](int x, int y) {
                        // Cells 120 pixels apart, 10 pixels in from the edge, in two shades.
                        const int cx = (x - 10) / 120, cy = (y - 10) / 120;
                        if (x < 10 || y < 10 || x >= 970 || y >= 970) return Rgba{255, 214, 102, 200};
                        return (cx + cy) % 2 ? Rgba{40, 46, 78, 220} : Rgba{52, 60, 98, 220};
                    }) &&
           writePng(dir + "select.png", 120, 120,
                    [](int x, int y) {
                        const bool ring = x < 6 || y < 6 || x >= 114 || y >= 114;
                        return ring ? Rgba{255, 255, 255, 255} : Rgba{255, 255, 255, 48};
                    }) &&
           writePng(dir + "button.png", 300, 90, [](int x, int y) {
               const bool edge = x < 3 || y < 3 || x >= 297 || y >= 87;
               return edge ? Rgba{255, 214, 102, 255} : Rgba{70, 80, 140, 255};
           });
}

} // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    if (argc != (kind == "font" ? 4 : 3)) {
        std::fputs("usage: vesk_example_media font FOLDER FONT.ttf\n"
                   "       vesk_example_media ui_common_init|update|game|text_render FOLDER\n",
                   stderr);
        return 2;
    }
    const std::string dir = std::string(argv[2]) + "/";
    bool ok = false;
    if (kind == "font") ok = writeFont(dir) && copyFont(dir, argv[3]);
    else if (kind == "ui_common_init") ok = writeCommonUi(dir);
    else if (kind == "update") ok = writeUpdateScreen(dir);
    else if (kind == "game") ok = writeGame(dir);
    else if (kind == "text_render") ok = true;  // texts only
    else {
        std::fprintf(stderr, "vesk_example_media: unknown kind '%s'\n", kind.c_str());
        return 2;
    }
    if (!ok) std::fprintf(stderr, "vesk_example_media: cannot write the %s images into %s\n", kind.c_str(), dir.c_str());
    return ok ? 0 : 1;
}
