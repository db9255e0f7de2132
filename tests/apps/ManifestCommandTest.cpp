/*
 * Runs the manifest command in-process and checks its three actions: build, which describes the
 * files of a folder, and show and diff, which read manifests back. Manifests come in a JSON form
 * and a line text form, and the tests check that both carry the same entries. Files are made in
 * the fixture's test directory, often with a fixed modification time so that the whole output can
 * be compared. Exit code 0 means success, 1 input that cannot be used, and 2 bad usage, which also
 * prints the usage text.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CommandList.h"
#include "apps/CommandRun.h"
#include "lite/client_utils/ZipUtils.h"
#include "lite/data/utils/DataUtils.h"
#include "lite/data/utils/IOTestDir.h"

namespace Tech::Vesk::Cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Testing::Result;

// The SHA-256 digest of the three bytes "abc", which is the content several tests give a file. An
// entry's id is the digest of the file's content.
const std::string kAbcSha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class ManifestCommand : public Testing::IOTestDir {
protected:
    Result run(std::vector<std::string> args) { return Testing::RunCommand(kManifestCommand, args); }
    // Sets the modification time to seconds since 1970, the unit of an entry's "time". The file
    // clock may count from another starting point than the system clock, hence the conversion. The
    // file must exist already, and a later put could change its time again.
    void stamp(const std::string& relative, long seconds) {
        fs::last_write_time(root / relative, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
    }
};

// The files are made in the opposite order, so the result shows the sorting: sub/alpha.bin comes
// before zeta.txt. An entry keeps just the file name, and an empty file is listed too, with size 0
// and crc 0. Comparing parsed JSON leaves spacing and key order free.
TEST_F(ManifestCommand, BuildMeasuresEveryFileInPathOrderWithTheTags) {
    put("res/zeta.txt", "abc");
    put("res/sub/alpha.bin", "");
    stamp("res/zeta.txt", 1'700'000'000);
    stamp("res/sub/alpha.bin", 1'600'000'000);
    const Result r = run({"build", "res", "--tag", "boot", "--tag", "ui"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(json::parse(r.out), json::parse(R"([
        {"id":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855","name":"alpha.bin","crc":0,"size":0,
         "time":1600000000,"tags":["boot","ui"]},
        {"id":")" + kAbcSha + R"(","name":"zeta.txt","crc":891568578,"size":3,"time":1700000000,"tags":["boot","ui"]}])"));
}

TEST_F(ManifestCommand, BuildWritesTheManifestToAFile) {
    put("res/a.txt", "abc");
    // The folder "out" does not exist yet, and the command does not create it, so this run fails.
    // The second run differs only in that the folder is there.
    const Result r = run({"build", "res", "--out", "out/m.json"});
    fs::create_directories(root / "out");
    const Result again = run({"build", "res", "--out", "out/m.json"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "vesk manifest: cannot write 'out/m.json'\n");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "wrote 1 entries to out/m.json\n");
    // The output lies outside "res", so a manifest that was written does not become an entry of
    // the next build.
    EXPECT_EQ(json::parse(content("out/m.json"))[0]["id"], kAbcSha);
}

TEST_F(ManifestCommand, BuildRefusesTwoFilesOfOneName) {
    put("res/a/icon.png", "1");
    put("res/b/icon.png", "2");
    const Result r = run({"build", "res"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // The folders do not help to tell the two apart, because an entry holds only the file name.
    // The message gives both paths so that the user can find them.
    EXPECT_EQ(r.err, "vesk manifest: two files are named 'icon.png': a/icon.png and b/icon.png (entries are keyed by file name)\n");
    EXPECT_EQ(run({"build", "nowhere"}).err, "vesk manifest: cannot find folder 'nowhere'\n");
}

// Entries are matched by name and compared by id, and their order plays no part. "b" has a new crc
// but the same id, so it is not a change; "c" goes from id 3 to 9 and is.
TEST_F(ManifestCommand, DiffTellsAddedRemovedAndChangedById) {
    put("old.json", R"([{"name":"a","id":"1"},{"name":"b","id":"2"},{"name":"c","id":"3"}])");
    put("new.json", R"([{"name":"d","id":"4"},{"name":"c","id":"9","size":5},{"name":"b","id":"2","crc":7}])");
    const Result r = run({"diff", "old.json", "new.json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "added    d  4\n"
              "removed  a  1\n"
              "changed  c  3 -> 9\n"
              "1 added, 1 removed, 1 changed\n");
    EXPECT_EQ(run({"diff", "old.json", "old.json"}).out, "no differences\n");
}

TEST_F(ManifestCommand, BuildThenDiffShowsAChangedFile) {
    put("res/a.txt", "abc");
    put("res/b.txt", "same");
    ASSERT_EQ(run({"build", "res", "--out", "v1.json"}).code, 0);
    // The new content has the same length, so the size alone would not show the change; the id
    // does.
    put("res/a.txt", "abd");
    ASSERT_EQ(run({"build", "res", "--out", "v2.json"}).code, 0);
    const Result r = run({"diff", "v1.json", "v2.json"});
    // "changed  a.txt  " is 16 characters, the old id 64 and the arrow with its spaces 4. The new
    // id after them is not compared.
    EXPECT_EQ(r.out.substr(0, 16 + 64 + 4), "changed  a.txt  " + kAbcSha + " -> ");
    EXPECT_NE(r.out.find("\n0 added, 0 removed, 1 changed\n"), std::string::npos) << r.out;
}

TEST_F(ManifestCommand, BuildListsTheEntriesOfZipFilesAndBundles) {
    Utils::ZipUtils::Create(at("res/pack.zip"), [](Utils::ZipArchive* zip) {
        Utils::ZipUtils::Add(zip, "conf/a.json", "{}");
        Utils::ZipUtils::Add(zip, "b.txt", "b");
    });
    // A bundle is a zip container whatever its name says.
    Utils::ZipUtils::Create(at("res/ui.bundle"), [](Utils::ZipArchive* zip) { Utils::ZipUtils::Add(zip, "Assets/icon.png", "P"); });
    // The counterpart of the bundle above: named like a zip but holding text, it becomes a plain
    // entry without "files" and is no error.
    put("res/notes.zip", "just text");
    const Result r = run({"build", "res"});
    ASSERT_EQ(r.code, 0) << r.err;
    const json manifest = json::parse(r.out);
    ASSERT_EQ(manifest.size(), 3u);
    EXPECT_FALSE(manifest[0].contains("files")) << manifest[0];
    EXPECT_EQ(manifest[0]["name"], "notes.zip");
    // The entries inside an archive are listed without their folders: conf/a.json appears as
    // a.json.
    EXPECT_EQ(manifest[1]["files"], json::parse(R"(["a.json","b.txt"])"));
    EXPECT_EQ(manifest[2]["files"], json::parse(R"(["icon.png"])"));
    EXPECT_EQ(manifest[2]["id"], Utils::DataUtils::Sha256(at("res/ui.bundle")));

    // This one starts with the signature of a zip entry, so it is taken for an archive, and
    // failing to open it fails the whole build.
    put("res/broken.zip", std::string("PK\x03\x04") + " and nothing of a zip");
    const Result broken = run({"build", "res"});
    EXPECT_EQ(broken.code, 1);
    // Searching from position 0 only makes this a test for the start of the text; what follows is
    // the zip library's own reason.
    EXPECT_EQ(broken.err.rfind("vesk manifest: cannot read 'broken.zip': Cannot open zip file : ", 0), 0u) << broken.err;
}

TEST_F(ManifestCommand, BuildTextWritesTheLineTextFormThatShowAndDiffRead) {
    put("res/b/x.bin", "abc");
    put("res/a.txt", "");
    stamp("res/b/x.bin", 1'700'000'000);
    stamp("res/a.txt", 1'600'000'000);
    Utils::ZipUtils::Create(at("res/c.zip"), [](Utils::ZipArchive* zip) { Utils::ZipUtils::Add(zip, "e1", "1"); });
    stamp("res/c.zip", 1'650'000'000);
    // Digest, crc and size of the archive are measured here rather than written down, since its
    // exact bytes are up to the zip library.
    const std::string zipSha = *Utils::DataUtils::Sha256(at("res/c.zip"));
    const auto zipCrc = std::to_string(Utils::DataUtils::Crc32(at("res/c.zip")));
    const auto zipSize = std::to_string(fs::file_size(root / "res/c.zip"));
    const Result r = run({"build", "res", "--text", "--tag", "boot", "--out", "m.txt"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wrote 3 entries to m.txt\n");
    // Each entry is a block of key:value lines, with one blank line between blocks and none after
    // the last. The order is that of the paths a.txt, b/x.bin, c.zip, and only the archive has a
    // "files" line.
    EXPECT_EQ(content("m.txt"),
              "id:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\nname:a.txt\ncrc:0\nsize:0\ntime:1600000000\n"
              "tags:boot\n\n"
              "id:" + kAbcSha + "\nname:x.bin\ncrc:891568578\nsize:3\ntime:1700000000\ntags:boot\n\n"
              "id:" + zipSha + "\nname:c.zip\ncrc:" + zipCrc + "\nsize:" + zipSize + "\ntime:1650000000\ntags:boot\nfiles:e1\n");

    const Result shown = run({"show", "m.txt"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(shown.out,
              "a.txt  id e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  crc 0  size 0  time 1600000000  tags boot\n"
              "x.bin  id " + kAbcSha + "  crc 891568578  size 3  time 1700000000  tags boot\n"
              "c.zip  id " + zipSha + "  crc " + zipCrc + "  size " + zipSize + "  time 1650000000  tags boot  files e1\n"
              "3 entries\n");

    // Built again from the same files and tag, so show must print the same lines from JSON as from
    // text.
    ASSERT_EQ(run({"build", "res", "--tag", "boot", "--out", "m.json"}).code, 0);
    EXPECT_EQ(run({"show", "m.json"}).out, shown.out) << "the JSON form carries the same entries";
    EXPECT_EQ(run({"diff", "m.json", "m.txt"}).out, "no differences\n");
}

TEST_F(ManifestCommand, ShowReadsTextThatIsLooselyWritten) {
    // Holds Windows line ends, spaces around a key and a value, and an unknown key. The line of a
    // space and a tab separates two entries just as an empty line would, and the blank lines at
    // the end add none.
    put("m.txt", "\r\n  name: a.png \r\nid:1\r\ncolor:red\n \t \nname:b\n\n\n");
    const Result r = run({"show", "m.txt"});
    ASSERT_EQ(r.code, 0);
    // Missing fields get defaults: "b" has no id, which leaves three spaces before "crc", and its
    // numbers are 0.
    EXPECT_EQ(r.out, "a.png  id 1  crc 0  size 0  time 0\nb  id   crc 0  size 0  time 0\n2 entries\n");
    // An unknown key is reported on the error stream, but the run still succeeds and the entry is
    // kept.
    EXPECT_EQ(r.err, "error: Unknow ResInfo data : color:red\n");
    put("empty.txt", "\n");
    EXPECT_EQ(run({"show", "empty.txt"}).out, "0 entries\n");
}

TEST_F(ManifestCommand, BuildRefusesAFileNameThatIsNotUtf8) {
    put("res/ok.txt", "1");
    put("res/sub/caf\xE9.png", "2");
    const Result r = run({"build", "res"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // The bad byte is printed as the four characters \xe9, so the message itself stays valid text.
    // The good file does not lead to a partial manifest: standard output is empty.
    EXPECT_EQ(r.err,
              "vesk manifest: the name of 'sub/caf\\xe9.png' is not valid UTF-8 (manifest names are UTF-8 text; rename the file)\n");
}

// Tags share one line in the text form, separated by commas, so the tag "a,b" would be read back
// as two. A line break in a name would likewise end its line early.
TEST_F(ManifestCommand, BuildTextRefusesWhatTheTextFormCannotCarry) {
    put("res/a.txt", "1");
    const Result comma = run({"build", "res", "--text", "--tag", "a,b"});
    EXPECT_EQ(comma.code, 1);
    EXPECT_EQ(comma.err,
              "vesk manifest: 'a.txt' cannot be written in the text form: a tag holds a line break or a comma (build the JSON form)\n");
    EXPECT_EQ(run({"build", "res", "--tag", "a,b"}).code, 0) << "the JSON form carries it";
    // Added after the runs with the tag, because this name would make a text build fail on its
    // own.
    put("res/line\nbreak", "2");
    const Result lineBreak = run({"build", "res", "--text"});
    EXPECT_EQ(lineBreak.err, "vesk manifest: 'line\\nbreak' cannot be written in the text form: its name holds a line break "
                             "or white space at an end (build the JSON form)\n");
}

struct BadInput {
    const char* name;
    std::string content; ///< of "in.json"; empty for no file
    std::string err;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class ManifestCommandBadInput : public ManifestCommand, public ::testing::WithParamInterface<BadInput> {};

// The second file is a valid, empty manifest, so the error can only be about "in.json". The whole
// error text is compared, including lines printed before the final message.
TEST_P(ManifestCommandBadInput, DiffFailsWithAClearError) {
    put("ok.json", "[]");
    if (!GetParam().content.empty()) put("in.json", GetParam().content);
    const Result r = run({"diff", "in.json", "ok.json"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, GetParam().err);
}

const std::string kNotManifest =
    "vesk manifest: 'in.json' is not a manifest (a JSON array of entries with names, or entries in the text form)\n";

// Content that is not JSON may be tried as text: "hello" gives a warning for the unknown line and
// then an entry without a name. Entries are counted from 1, so the block with "id:2" is entry 2.
// JSON that is broken, too deep or of the wrong shape gets one common message.
INSTANTIATE_TEST_SUITE_P(Cases, ManifestCommandBadInput,
                         ::testing::Values(BadInput{"Missing", "", "vesk manifest: cannot read 'in.json'\n"},
                                           BadInput{"BrokenJson", "[{\"name\":", kNotManifest},
                                           BadInput{"NestedTooDeeply", std::string(200, '[') + std::string(200, ']'), kNotManifest},
                                           BadInput{"TextEntryWithoutName", "id:1\nname:a\n\nid:2\ncrc:3",
                                                    "vesk manifest: entry 2 of 'in.json' has no name\n"},
                                           BadInput{"PlainText", "hello",
                                                    "error: Unknow ResInfo data : hello\n"
                                                    "vesk manifest: entry 1 of 'in.json' has no name\n"},
                                           BadInput{"Object", R"({"name":"a"})", kNotManifest},
                                           BadInput{"EntryWithoutName", R"([{"name":"a"},{"id":"x"}])", kNotManifest},
                                           BadInput{"EntryNotAnObject", R"([{"name":"a"},3])", kNotManifest}),
                         [](const auto& tp) { return std::string(tp.param.name); });

using Testing::Usage;

class ManifestCommandUsage : public ManifestCommand, public ::testing::WithParamInterface<Usage> {};

// The arguments are judged before the files are touched: the folder "a" is not created here, yet
// the complaint is about the options.
TEST_P(ManifestCommandUsage, BadUsageExitsWith2AndTheUsage) {
    const Result r = run(GetParam().args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), GetParam().firstLine);
    EXPECT_NE(r.err.find("usage: vesk manifest build"), std::string::npos);
}

// A tag that is not UTF-8 is the user's argument and so bad usage with code 2, while a file name
// that is not UTF-8 fails the build with code 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestCommandUsage,
    ::testing::Values(Usage{"Nothing", {}, "vesk manifest: missing subcommand"},
                      Usage{"UnknownSubcommand", {"make"}, "vesk manifest: unknown subcommand 'make'"},
                      Usage{"NoFolder", {"build"}, "vesk manifest: build needs a folder"},
                      Usage{"TwoFolders", {"build", "a", "b"}, "vesk manifest: more than one folder given"},
                      Usage{"TagWithoutValue", {"build", "a", "--tag"}, "vesk manifest: --tag needs a value"},
                      Usage{"UnknownOption", {"build", "a", "--fast"}, "vesk manifest: unknown option '--fast'"},
                      Usage{"DiffOfOne", {"diff", "a.json"}, "vesk manifest: diff needs two manifest files"},
                      Usage{"ShowOfNone", {"show"}, "vesk manifest: show needs one manifest file"},
                      Usage{"ShowOfTwo", {"show", "a", "b"}, "vesk manifest: show needs one manifest file"},
                      Usage{"TagNotUtf8", {"build", "a", "--tag", "\xFF"}, "vesk manifest: the tag '\\xff' is not UTF-8"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ManifestCommand, HelpGoesToStandardOutput) {
    // "build -h" lacks its folder, and still gets the help of the whole command rather than an
    // error.
    for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"build", "-h"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out.rfind("usage: vesk manifest build <folder>", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

} // namespace
} // namespace Tech::Vesk::Cli
