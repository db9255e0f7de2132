/*
 * Checks how IOUtils joins paths, answers questions about files and directories, and searches
 * trees. Joining runs from a table without touching the disk, while the other tests create entries
 * in the fixture's directory and ask about them by relative name. Most search tests share one
 * small tree, whose root names() strips from the results, and lists whose order the file system
 * decides are sorted before they are compared. The modification times also depend on an offset
 * held by TimeUtils, so the test that changes it has to set it back.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/utils/CaseText.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/IOTestDir.h"

namespace Tech::Vesk::Utils {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;

struct PathsCase {
    std::vector<std::string> parts;
    const char* joined;
};

void PrintTo(const PathsCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.parts); }

class IOUtilsPaths : public ::testing::TestWithParam<PathsCase> {};

TEST_P(IOUtilsPaths, JoinsWithTheSlash) { EXPECT_EQ(IOUtils::Paths(GetParam().parts), GetParam().joined); }

// Backslashes count as separators, empty parts add nothing, and an absolute part discards what
// came before it: "a", "/abs", "c" goes from "a" to "/abs" to "/abs/c".
INSTANTIATE_TEST_SUITE_P(Parts, IOUtilsPaths,
                         ::testing::Values(PathsCase{{"a", "b/c"}, "a/b/c"}, PathsCase{{"a", "b\\c"}, "a/b/c"},
                                           PathsCase{{"a\\b"}, "a/b"}, PathsCase{{"a", "/abs", "c"}, "/abs/c"},
                                           PathsCase{{"a/", "b"}, "a/b"}, PathsCase{{"", "b", ""}, "b"},
                                           PathsCase{{}, ""}));

class IOUtilsQueries : public Testing::IOTestDir {};

TEST_F(IOUtilsQueries, FullPathResolvesAgainstTheWorkingDirectory) {
    const std::string cwd = std::filesystem::current_path().string();
    // An empty name stands for the working directory itself, without a trailing slash.
    EXPECT_EQ(IOUtils::FullPath(""), cwd);
    EXPECT_EQ(IOUtils::FullPath("x/y"), cwd + "/x/y");
    // A backslash is a legal file name character on this platform, yet it is treated as a
    // separator here.
    EXPECT_EQ(IOUtils::FullPath("x\\y"), cwd + "/x/y");
    EXPECT_EQ(IOUtils::FullPath("/abs\\z"), "/abs/z");
}

TEST_F(IOUtilsQueries, ExistenceTellsFilesFromDirectoriesAndLogsTheFullName) {
    put("dir/file.txt", "x");
    LogCapture log;
    EXPECT_TRUE(IOUtils::ExistFile("dir/file.txt"));
    EXPECT_FALSE(IOUtils::ExistFile("dir"));
    EXPECT_FALSE(IOUtils::ExistFile("dir/missing.txt"));
    EXPECT_TRUE(IOUtils::ExistDir("dir"));
    EXPECT_FALSE(IOUtils::ExistDir("dir/file.txt"));
    EXPECT_FALSE(IOUtils::ExistDir(""));
    EXPECT_EQ(log.messages(VeskLogType::Debug)[0], "[Exist] " + at("dir/file.txt"));
    // Index 3 is the fourth query, ExistDir("dir"). Queries with a negative answer are logged too,
    // so the positions follow the order of the calls.
    EXPECT_EQ(log.messages(VeskLogType::Debug)[3], "[Exist] " + at("dir"));
    EXPECT_EQ(log.Count(VeskLogType::Debug), 5); // none for the empty name
}

TEST_F(IOUtilsQueries, FileSizeIsMinusOneForAnythingButAFile) {
    put("five.bin", "12345");
    put("empty.bin", "");
    std::filesystem::create_directory(at("dir"));
    EXPECT_EQ(IOUtils::FileSize("five.bin"), 5);
    // Zero is a valid size, which is why failure is reported as -1.
    EXPECT_EQ(IOUtils::FileSize("empty.bin"), 0);
    EXPECT_EQ(IOUtils::FileSize("missing.bin"), -1);
    EXPECT_EQ(IOUtils::FileSize("dir"), -1);
}

// The first entry sets the access time and the second the modification time. ASSERT needs a
// function returning void and leaves only this helper, so the calling test goes on after a
// failure.
void setModifyTime(const std::string& path, std::int64_t unixSeconds) {
    const struct timespec times[2] = {{static_cast<time_t>(unixSeconds), 0}, {static_cast<time_t>(unixSeconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(IOUtilsQueries, ModifyTimesAreServerAdjustedUnixSeconds) {
    const std::string file = put("f.txt", "x");
    std::filesystem::create_directory(at("d"));
    setModifyTime(file, 1600000000);
    setModifyTime(at("d"), 1500000000);
    EXPECT_EQ(IOUtils::FileModifyTime("f.txt"), 1600000000);
    EXPECT_EQ(IOUtils::DirModifyTime("d"), 1500000000);
    // The offset is in milliseconds and the results are in seconds: 3,600,000 ms adds 3600, so
    // 1600000000 becomes 1600003600.
    TimeUtils::TIME_MS_OFFSET(3'600'000);
    EXPECT_EQ(IOUtils::FileModifyTime("f.txt"), 1600003600);
    EXPECT_EQ(IOUtils::DirModifyTime("d"), 1500003600);
    // The offset would otherwise carry over into the checks below and into later tests. A failed
    // EXPECT does not leave the test, so this line is still reached.
    TimeUtils::TIME_MS_OFFSET(0);
    setModifyTime(file, 4102444800); // 2100-01-01: past 32-bit seconds
    EXPECT_EQ(IOUtils::FileModifyTime("f.txt"), 4102444800);
}

TEST_F(IOUtilsQueries, CreateTimesOfNewEntriesAreNow) {
    // The two readings enclose the creation. The bounds are inclusive because everything may
    // happen within one second.
    const std::int64_t before = TimeUtils::GetTimeStamp();
    put("f.txt", "x");
    std::filesystem::create_directory(at("d"));
    const std::int64_t after = TimeUtils::GetTimeStamp();
    EXPECT_GE(IOUtils::FileCreateTime("f.txt"), before);
    EXPECT_LE(IOUtils::FileCreateTime("f.txt"), after);
    EXPECT_GE(IOUtils::DirCreateTime("d"), before);
    EXPECT_LE(IOUtils::DirCreateTime("d"), after);
}

TEST_F(IOUtilsQueries, TimesAreMinusOneForEmptyMissingOrTheWrongKind) {
    put("f.txt", "x");
    std::filesystem::create_directory(at("d"));
    EXPECT_EQ(IOUtils::FileCreateTime(""), -1);
    EXPECT_EQ(IOUtils::FileModifyTime("missing"), -1);
    // A directory has times of its own, so -1 shows that the kind of the entry is checked as well
    // as its existence.
    EXPECT_EQ(IOUtils::FileCreateTime("d"), -1);
    EXPECT_EQ(IOUtils::DirCreateTime("f.txt"), -1);
    EXPECT_EQ(IOUtils::DirModifyTime(""), -1);
}

class IOUtilsFind : public Testing::IOTestDir {
protected:
    // The base setup runs first because the files below are placed under the root that the base
    // class manages.
    void SetUp() override {
        IOTestDir::SetUp();
        put("tree/a.txt", "");
        put("tree/b.log", "");
        put("tree/sub/c.txt", "");
        put("tree/sub/deeper/d.txt", "");
        // The upper-case extension shows that matching is case-sensitive: "*.txt" must not find
        // this file.
        put("tree/other/e.TXT", "");
    }
    // lexically_relative works on the text alone and resolves no links, so a link keeps its own
    // name, such as "sub/loop", instead of turning into its target.
    std::vector<std::string> names(std::vector<std::string> full) const {
        std::vector<std::string> out;
        for (auto& f : full) out.push_back(std::filesystem::path(f).lexically_relative(root / "tree").string());
        return out;
    }
};

TEST_F(IOUtilsFind, ListsMatchingFilesOfOneLevel) {
    EXPECT_EQ(IOUtils::FindFiles("tree", false, "*.txt"), (std::vector<std::string>{at("tree/a.txt")}));
}

TEST_F(IOUtilsFind, ListsEachDirectorysFilesBeforeThoseOfItsSubdirectoriesDepthFirst) {
    // Not sorted, because the order is what is tested. The matches all lie on the single chain
    // tree, sub, deeper, so the order in which the file system lists "sub" and "other" cannot
    // affect the result.
    const auto found = names(IOUtils::FindFiles("tree", true, "*.txt"));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], "a.txt");
    EXPECT_EQ(found[1], "sub/c.txt");
    EXPECT_EQ(found[2], "sub/deeper/d.txt");
}

struct PatternCase {
    const char* pattern;
    std::vector<std::string> matches; // sorted, relative to tree/
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << Testing::CaseText(c.pattern); }

class IOUtilsFindPattern : public IOUtilsFind, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(IOUtilsFindPattern, MatchesTheWildcard) {
    auto found = names(IOUtils::FindFiles("tree", true, GetParam().pattern));
    // The file system lists entries in no fixed order, so both sides are compared sorted.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, GetParam().matches);
}

// The pattern applies to the file name alone: "?.txt" finds sub/c.txt although the path is longer.
// A "?" needs exactly one character, so "a.txt?" finds nothing, while "*" may stand for none, as
// the second one does in "*x*t" against "a.txt".
INSTANTIATE_TEST_SUITE_P(
    Patterns, IOUtilsFindPattern,
    ::testing::Values(PatternCase{"*", {"a.txt", "b.log", "other/e.TXT", "sub/c.txt", "sub/deeper/d.txt"}},
                      PatternCase{"?.txt", {"a.txt", "sub/c.txt", "sub/deeper/d.txt"}},
                      PatternCase{"*.TXT", {"other/e.TXT"}}, PatternCase{"b*", {"b.log"}},
                      PatternCase{"*.*t", {"a.txt", "sub/c.txt", "sub/deeper/d.txt"}},
                      PatternCase{"a.txt?", {}}, PatternCase{"*x*t", {"a.txt", "sub/c.txt", "sub/deeper/d.txt"}}));

// A "*" or "?" in a file name is a character like any other: the pattern's
// wildcards match it, and a "*" of the pattern never stands only for itself.
class IOUtilsFindWildcardNames : public Testing::IOTestDir, public ::testing::WithParamInterface<PatternCase> {
protected:
    void SetUp() override {
        IOTestDir::SetUp();
        // "plain" contains no wildcard character and serves as the ordinary name among the odd
        // ones.
        for (const char* name : {"*", "*x.txt", "a*b", "?q", "plain"}) put(std::string("odd/") + name, "");
    }
};

TEST_P(IOUtilsFindWildcardNames, MatchesTheWildcard) {
    std::vector<std::string> found;
    for (const std::string& f : IOUtils::FindFiles("odd", false, GetParam().pattern))
        found.push_back(std::filesystem::path(f).filename().string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, GetParam().matches);
}

// The expected names are in byte order, with "*" (2A) before "?" (3F) before the letters. The
// pattern "?" finds only "*", the one name of a single character. For "*b" to match "a*b", the
// wildcard has to stretch over "a*", including the star in the name.
INSTANTIATE_TEST_SUITE_P(
    Patterns, IOUtilsFindWildcardNames,
    ::testing::Values(PatternCase{"*", {"*", "*x.txt", "?q", "a*b", "plain"}}, PatternCase{"*.txt", {"*x.txt"}},
                      PatternCase{"**", {"*", "*x.txt", "?q", "a*b", "plain"}}, PatternCase{"*b", {"a*b"}},
                      PatternCase{"?", {"*"}}, PatternCase{"?q", {"?q"}}, PatternCase{"*x*", {"*x.txt"}},
                      PatternCase{"a*", {"a*b"}}));

TEST_F(IOUtilsFind, AppendsToTheCallersList) {
    std::vector<std::string> files{"kept"};
    // The search is not recursive, so deeper/d.txt stays out, and the entry already in the list
    // keeps its place at the front.
    IOUtils::FindFiles(files, "tree/sub", false, "*");
    EXPECT_EQ(files, (std::vector<std::string>{"kept", at("tree/sub/c.txt")}));
}

TEST_F(IOUtilsFind, AMissingDirectoryGivesNoFilesAndNoDirectories) {
    EXPECT_TRUE(IOUtils::FindFiles("nowhere", true, "*").empty());
    EXPECT_TRUE(IOUtils::FindFiles("", true, "*").empty());
    EXPECT_TRUE(IOUtils::FindFiles("tree/a.txt", true, "*").empty());
    // FindDirs tells a missing directory from one without matches: the first gives no value, the
    // second an empty list. FindFiles returns an empty list in both cases.
    EXPECT_FALSE(IOUtils::FindDirs("nowhere", true, "*").has_value());
    EXPECT_FALSE(IOUtils::FindDirs("", false, "*").has_value());
}

TEST_F(IOUtilsFind, FindDirsMatchesNamesOfOneLevelOrTheTree) {
    auto firstLevel = names(IOUtils::FindDirs("tree", false, "*").value());
    std::sort(firstLevel.begin(), firstLevel.end());
    EXPECT_EQ(firstLevel, (std::vector<std::string>{"other", "sub"}));
    // "sub" itself does not match "d*" but is still searched, so the pattern filters the results
    // and not the descent.
    EXPECT_EQ(names(IOUtils::FindDirs("tree", true, "d*").value()), (std::vector<std::string>{"sub/deeper"}));
    EXPECT_TRUE(IOUtils::FindDirs("tree/sub/deeper", true, "*").value().empty());
}

TEST_F(IOUtilsFind, ALinkBackUpTheTreeIsListedButNotFollowed) {
    std::filesystem::create_directory_symlink(at("tree"), at("tree/sub/loop"));
    auto files = names(IOUtils::FindFiles("tree", true, "*.txt"));
    EXPECT_EQ(files.size(), 3u);
    auto dirs = names(IOUtils::FindDirs("tree", true, "loop").value());
    EXPECT_EQ(dirs, (std::vector<std::string>{"sub/loop"}));
}

} // namespace
} // namespace Tech::Vesk::Utils
