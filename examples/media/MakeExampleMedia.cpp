// Writes the images of the example package's bundles into a copy of their
// source folders, so the tree holds no binary file:
//   vesk_example_media font FOLDER             font.png, a 5x7 pixel font of digits, "%" and "."
//   vesk_example_media ui_common_init FOLDER   panel.png, button.png
//   vesk_example_media update FOLDER           background.png, progress.png, progress_frame.png
#include <stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// Asks `pixel` for every position, row by row from the top, and packs the answers as four bytes
// each in the order r, g, b, a. The result is false when the PNG could not be written.
bool writePng(const std::string& path, int w, int h, const std::function<Rgba(int x, int y)>& pixel) {
    std::vector<uint8_t> data(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = pixel(x, y);
            uint8_t* p = &data[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    // The last argument is the length of a row in bytes; rows are packed without padding, so it is
    // w * 4.
    return stbi_write_png(path.c_str(), w, h, 4, data.data(), w * 4) != 0;
}

// Seven rows of five pixels per glyph, the high bit leftmost.
struct Glyph {
    char ch;
    uint8_t rows[7];
};
// The order here fixes where a glyph lies: entry i starts at pixel column i * 24 of the atlas. The
// image and the table in writeFont both index this array, so they agree after glyphs are added or
// moved.
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
};
constexpr int kCell = 6, kScale = 4;  // a 5x7 glyph in a 6x8 cell, each pixel 4x4

// Twelve glyphs make an atlas of 288 by 32 pixels. A failed image is remembered rather than
// returned at once, so the table is still written.
bool writeFont(const std::string& dir) {
    const int count = static_cast<int>(std::size(kGlyphs));
    const int w = count * kCell * kScale, h = 8 * kScale;
    const bool image = writePng(dir + "font.png", w, h, [&](int x, int y) {
        // Pixel (32, 9), for example, falls in glyph 32 / 24 = 1, the '1', at column 8 % 6 = 2 and
        // row 9 / 4 = 2. That row is 0x04, and 0x04 >> (4 - 2) & 1 is 1, so the pixel is white.
        const Glyph& g = kGlyphs[x / (kCell * kScale)];
        const int gx = (x / kScale) % kCell, gy = y / kScale;
        // The sixth column and eighth row stay clear as a gap between glyphs. The test of gy must
        // come before the lookup, since gy reaches 7 and rows ends at 6.
        const bool on = gx < 5 && gy < 7 && (g.rows[gy] >> (4 - gx) & 1);
        return on ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
    });
    // Where each glyph sits in the atlas, in pixels from its top-left corner.
    std::FILE* table = std::fopen((dir + "font_glyphs.txt").c_str(), "w");
    if (!table) return false;
    // The size leaves out the gap: the line for '1' reads "1 24 0 20 28".
    for (int i = 0; i < count; ++i)
        std::fprintf(table, "%c %d 0 %d %d\n", kGlyphs[i].ch, i * kCell * kScale, 5 * kScale, 7 * kScale);
    // fclose comes first so that the file is closed even when the image failed; it also reports
    // text that could not be flushed.
    return std::fclose(table) == 0 && image;
}

bool writeCommonUi(const std::string& dir) {
    return writePng(dir + "panel.png", 64, 64,
                    [](int x, int y) {
                        const bool edge = x < 2 || y < 2 || x > 61 || y > 61;
                        return edge ? Rgba{255, 214, 102, 255} : Rgba{34, 40, 64, 230};
                    }) &&
           writePng(dir + "button.png", 128, 48, [](int, int y) {
               // The shade runs from 200 in the top row to 106 in row 47, so it stays within a
               // byte; a much taller button would wrap around.
               const auto shade = static_cast<uint8_t>(200 - y * 2);
               return Rgba{shade, static_cast<uint8_t>(shade / 2 + 60), 40, 255};
           });
}

bool writeUpdateScreen(const std::string& dir) {
    return writePng(dir + "background.png", 108, 192,
                    [](int x, int y) {
                        // The far corner (107, 191) gives 67, 47 and 153, so no channel overflows
                        // at this size.
                        return Rgba{static_cast<uint8_t>(20 + y / 4), static_cast<uint8_t>(30 + x / 6),
                                    static_cast<uint8_t>(90 + y / 3), 255};
                    }) &&
           writePng(dir + "progress_frame.png", 264, 24,
                    [](int x, int y) {
                        // The limits belong to the 264 by 24 size: columns 262 and 263 and rows 22
                        // and 23 close the two-pixel border.
                        const bool edge = x < 2 || y < 2 || x > 261 || y > 21;
                        return edge ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 160};
                    }) &&
           writePng(dir + "progress.png", 256, 16, [](int x, int) {
               return Rgba{static_cast<uint8_t>(80 + x / 2), 220, 120, 255};
           });
}

} // namespace

// Exits with 2 for wrong arguments or an unknown kind, 1 when an image or table could not be
// written, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vesk_example_media font|ui_common_init|update FOLDER\n", stderr);
        return 2;
    }
    const std::string kind = argv[1];
    const std::string dir = std::string(argv[2]) + "/";
    bool ok = false;
    if (kind == "font") ok = writeFont(dir);
    else if (kind == "ui_common_init") ok = writeCommonUi(dir);
    else if (kind == "update") ok = writeUpdateScreen(dir);
    else if (kind == "text_render") ok = true;  // texts only
    else {
        std::fprintf(stderr, "vesk_example_media: unknown kind '%s'\n", kind.c_str());
        return 2;
    }
    if (!ok) std::fprintf(stderr, "vesk_example_media: cannot write the %s images into %s\n", kind.c_str(), dir.c_str());
    return ok ? 0 : 1;
}
