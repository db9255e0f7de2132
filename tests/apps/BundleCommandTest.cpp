/*
 * Runs the bundle command in-process and checks its exit code, its two output streams and the
 * files it leaves. The tests write their inputs into the fixture's test directory and name them by
 * relative paths, while the first one reads bundles from the folder VESK_TEST_BUNDLES. Several
 * tests build a bundle and then list it with a second run, so the file on disk is what links the
 * two. The expected codes are 0 for success, 1 for input that fails and 2 for bad usage.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommandList.h"
#include "apps/CommandRun.h"
#include "common/TestMedia.h"
#include "lite/data/ResInfo.h"
#include "lite/data/utils/IOTestDir.h"

namespace Tech::Vesk::Cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Testing::Result;

class BundleCommand : public Testing::IOTestDir {
protected:
    Result run(std::vector<std::string> args) { return Testing::RunCommand(RunBundleCommand, args); }
    // A string built from the iterator pair keeps zero bytes, which PNG and WAV data contain.
    void putBytes(const std::string& relative, const std::vector<uint8_t>& bytes) {
        put(relative, std::string(bytes.begin(), bytes.end()));
    }
};

// Needs ui.bundle and sfx.bundle to exist before the test runs; nothing here creates them.
TEST_F(BundleCommand, ListsTheBundlesTheBuildMadeFromTheTree) {
    const Result ui = run({"list", std::string(VESK_TEST_BUNDLES) + "/ui.bundle"});
    ASSERT_EQ(ui.code, 0) << ui.err;
    EXPECT_THAT(ui.out, HasSubstr("bundle          ui\n"));
    EXPECT_THAT(ui.out, HasSubstr("dependencies    sfx\n"));
    EXPECT_THAT(ui.out, HasSubstr("assets          7\n"));
    // The columns are padded to the longest value plus two spaces: "GameObject" makes the type
    // column 12 wide, and "corner" makes the name column 8 wide.
    for (const char* line : {"  Sprite      corner  data/corner.png\n", "  Sprite      icon    data/icon.png\n",
                             "  TextAsset   intro   data/intro.txt\n", "  GameObject  Panel   data/Panel.template.json\n",
                             "  Sprite      photo   data/photo.jpg\n", "  Texture2D   sheet   data/sheet.png\n",
                             "  Material    tint    data/tint.material.json\n"})
        EXPECT_THAT(ui.out, HasSubstr(line));

    const Result sfx = run({"list", std::string(VESK_TEST_BUNDLES) + "/sfx.bundle"});
    ASSERT_EQ(sfx.code, 0) << sfx.err;
    // The widths follow each bundle's own contents: with "AudioClip" and "chime" as the longest
    // values, the columns here are 11 and 7 wide.
    EXPECT_THAT(sfx.out, HasSubstr("  AudioClip  chime  data/chime.flac\n"));
    EXPECT_THAT(sfx.out, HasSubstr("  AudioClip  click  data/click.wav\n"));
    EXPECT_THAT(sfx.out, HasSubstr("  AudioClip  tune   data/tune.ogg\n"));
}

TEST_F(BundleCommand, BuildsABundleAndTheManifestThatResourceManifestsRead) {
    put("src/notes/readme.txt", "hello");
    putBytes("src/art/icon.png", Testing::MakePng(4, 4, Engine::Color32{1, 2, 3, 255}));
    putBytes("src/click.wav", Testing::MakeWav(0.05f));
    put("src/Board.template.json", R"({"name": "Board"})");
    // --name wins over the output's file name, so the bundle is called "board" although the file
    // is Board.bundle.
    const Result r = run({"build", "src", "out/Board.bundle", "--deps", "common,fonts", "--name", "board"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wrote the bundle board (4 assets) to out/Board.bundle and out/Board.bundle.manifest\n");

    const Result listed = run({"list", "out/Board.bundle"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_THAT(listed.out, HasSubstr("dependencies    common, fonts\n"));
    EXPECT_THAT(listed.out, HasSubstr("Sprite      icon    data/art/icon.png"));

    const auto res = Data::ResInfo::FromAssetBundle(at("out/Board.bundle"));
    ASSERT_TRUE(res.Files.has_value());
    // The names come without their folders but in the order of the full paths:
    // Board.template.json, art/icon.png, click.wav, notes/readme.txt. The capital B sorts before
    // the small letters.
    EXPECT_EQ(*res.Files, (std::vector<std::string>{"Board.template.json", "icon.png", "click.wav", "readme.txt"}));
}

TEST_F(BundleCommand, AFileThatFailsIsNamed) {
    put("src/good.txt", "fine");
    put("src/art/broken.png", "not an image");
    const Result r = run({"build", "src", "out.bundle"});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, ::testing::StartsWith("vesk bundle: art/broken.png: not a PNG or JPEG image ("));
    // One bad file fails the whole build, even with good.txt beside it, and no bundle is left
    // behind.
    EXPECT_FALSE(fs::exists(at("out.bundle")));

    put("other/a.txt", "a");
    put("other/sub/a.txt", "b");
    const Result twice = run({"build", "other", "o.bundle"});
    EXPECT_EQ(twice.code, 1);
    // An asset's name is its file name without folder and extension, so a.txt and sub/a.txt both
    // become the TextAsset 'a'. The later path is the one blamed.
    EXPECT_EQ(twice.err, "vesk bundle: sub/a.txt: the TextAsset name 'a' is taken by a.txt\n");
}

TEST_F(BundleCommand, ALargeFolderReportsProgress) {
    for (int i = 0; i < 150; ++i) put("many/t" + std::to_string(i) + ".txt", std::to_string(i));
    const Result r = run({"build", "many", "many.bundle"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The whole stream is compared, so this also pins that there is no line for the last 50 files.
    // Progress goes to the error stream and leaves standard output to the result.
    EXPECT_EQ(r.err, "vesk bundle: packed 100 of 150 files\n");
    EXPECT_THAT(run({"list", "many.bundle"}).out, HasSubstr("assets          150\n"));
}

TEST_F(BundleCommand, ListRefusesWhatIsNotABundle) {
    put("fake.bundle", "no zip here");
    const Result r = run({"list", "fake.bundle"});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("vesk bundle: Can't load an asset bundle from the file 'fake.bundle': "));
}

class BundleUsage : public BundleCommand, public ::testing::WithParamInterface<Testing::Usage> {};

TEST_P(BundleUsage, NamesTheProblem) {
    const auto& c = GetParam();
    const Result r = run(c.args);
    EXPECT_EQ(r.code, 2);
    // Only the first line is compared, as more text may follow it. Without a line break, find
    // gives npos and substr keeps the whole text.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.firstLine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BundleUsage,
    ::testing::Values(Testing::Usage{"nothing", {}, "vesk bundle: missing subcommand"},
                      Testing::Usage{"unknown", {"pack"}, "vesk bundle: unknown subcommand 'pack'"},
                      Testing::Usage{"no output", {"build", "src"}, "vesk bundle: build needs a folder and an output file"},
                      Testing::Usage{"bad option", {"build", "a", "b", "--fast"}, "vesk bundle: unknown option '--fast'"},
                      Testing::Usage{"deps without value", {"build", "a", "b", "--deps"}, "vesk bundle: --deps needs a value"},
                      Testing::Usage{"list two", {"list", "a", "b"}, "vesk bundle: list needs one bundle file"}),
    [](const auto& c) {
        // googletest accepts only letters, digits and underscores in these names, so "no output"
        // becomes "no_output".
        std::string name = c.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

} // namespace
} // namespace Tech::Vesk::Cli
