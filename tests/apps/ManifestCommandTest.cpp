#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CommandList.h"
#include "apps/CommandRun.h"
#include "lite/data/utils/IOTestDir.h"

namespace Tech::Vesk::Cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Testing::Result;

const std::string kAbcSha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class ManifestCommand : public Testing::IOTestDir {
protected:
    Result run(std::vector<std::string> args) { return Testing::RunCommand(RunManifestCommand, args); }
    void stamp(const std::string& relative, long seconds) {
        fs::last_write_time(root / relative, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
    }
};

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
    const Result r = run({"build", "res", "--out", "out/m.json"});
    fs::create_directories(root / "out");
    const Result again = run({"build", "res", "--out", "out/m.json"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "vesk manifest: cannot write 'out/m.json'\n");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "wrote 1 entries to out/m.json\n");
    EXPECT_EQ(json::parse(content("out/m.json"))[0]["id"], kAbcSha);
}

TEST_F(ManifestCommand, BuildRefusesTwoFilesOfOneName) {
    put("res/a/icon.png", "1");
    put("res/b/icon.png", "2");
    const Result r = run({"build", "res"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vesk manifest: two files are named 'icon.png': a/icon.png and b/icon.png (entries are keyed by file name)\n");
    EXPECT_EQ(run({"build", "nowhere"}).err, "vesk manifest: cannot find folder 'nowhere'\n");
}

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
    put("res/a.txt", "abd");
    ASSERT_EQ(run({"build", "res", "--out", "v2.json"}).code, 0);
    const Result r = run({"diff", "v1.json", "v2.json"});
    EXPECT_EQ(r.out.substr(0, 16 + 64 + 4), "changed  a.txt  " + kAbcSha + " -> ");
    EXPECT_NE(r.out.find("\n0 added, 0 removed, 1 changed\n"), std::string::npos) << r.out;
}

struct BadInput {
    const char* name;
    std::string content; ///< of "in.json"; empty for no file
    std::string err;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class ManifestCommandBadInput : public ManifestCommand, public ::testing::WithParamInterface<BadInput> {};

TEST_P(ManifestCommandBadInput, DiffFailsWithAClearError) {
    put("ok.json", "[]");
    if (!GetParam().content.empty()) put("in.json", GetParam().content);
    const Result r = run({"diff", "in.json", "ok.json"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, GetParam().err);
}

const std::string kNotManifest = "vesk manifest: 'in.json' is not a manifest (a JSON array of entries with names)\n";

INSTANTIATE_TEST_SUITE_P(Cases, ManifestCommandBadInput,
                         ::testing::Values(BadInput{"Missing", "", "vesk manifest: cannot read 'in.json'\n"},
                                           BadInput{"NotJson", "id:1\nname:a", kNotManifest},
                                           BadInput{"Object", R"({"name":"a"})", kNotManifest},
                                           BadInput{"EntryWithoutName", R"([{"name":"a"},{"id":"x"}])", kNotManifest},
                                           BadInput{"EntryNotAnObject", R"([{"name":"a"},3])", kNotManifest}),
                         [](const auto& tp) { return std::string(tp.param.name); });

using Testing::Usage;

class ManifestCommandUsage : public ManifestCommand, public ::testing::WithParamInterface<Usage> {};

TEST_P(ManifestCommandUsage, BadUsageExitsWith2AndTheUsage) {
    const Result r = run(GetParam().args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), GetParam().firstLine);
    EXPECT_NE(r.err.find("usage: vesk manifest build"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestCommandUsage,
    ::testing::Values(Usage{"Nothing", {}, "vesk manifest: missing subcommand"},
                      Usage{"UnknownSubcommand", {"make"}, "vesk manifest: unknown subcommand 'make'"},
                      Usage{"NoFolder", {"build"}, "vesk manifest: build needs a folder"},
                      Usage{"TwoFolders", {"build", "a", "b"}, "vesk manifest: more than one folder given"},
                      Usage{"TagWithoutValue", {"build", "a", "--tag"}, "vesk manifest: --tag needs a value"},
                      Usage{"UnknownOption", {"build", "a", "--fast"}, "vesk manifest: unknown option '--fast'"},
                      Usage{"DiffOfOne", {"diff", "a.json"}, "vesk manifest: diff needs two manifest files"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ManifestCommand, HelpGoesToStandardOutput) {
    for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"build", "-h"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out.rfind("usage: vesk manifest build <folder>", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

} // namespace
} // namespace Tech::Vesk::Cli
