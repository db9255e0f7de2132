/*
 * Tests a text file held as a vector of lines: loading, writing, searching by regular expression,
 * and inserting, deleting, copying and replacing lines. Tests that touch the disk use the
 * LinesFileDir fixture, which makes a directory before the test and removes it afterwards. The
 * others build files in memory, mostly with withLines, so these have no file name and their log
 * messages show an empty one. Line numbers given to the methods count from 0. A LogCapture is
 * created ahead of the calls whose messages are compared.
 */
#include "lite/data/LinesFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/LogCapture.h"

namespace Tech::Vesk::Data {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;
using Lines = std::vector<std::string>;

// A fresh directory per test for the files read and written.
class LinesFileDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-lines-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X in place, so it needs a writable buffer,
        // and pattern holds the real path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string put(const std::string& name, std::string_view text) const {
        const auto path = root_ / name;
        // Binary mode keeps CR and LF as given. The temporary stream is closed at the end of this
        // statement, so the text is written out before a test opens the path.
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        return path.string();
    }
    std::string content(const std::string& path) const {
        std::string out(std::filesystem::file_size(path), '\0');
        std::ifstream(path, std::ios::binary).read(out.data(), static_cast<std::streamsize>(out.size()));
        return out;
    }
    std::filesystem::path root_;
};

// A file made in memory with the given lines.
LinesFile withLines(Lines lines) {
    LinesFile file;
    file.Lines() = std::move(lines);
    return file;
}

TEST_F(LinesFileDir, LoadsLinesAndGivesTheSameTextBack) {
    const std::string path = put("a.txt", "a\r\nb\n");
    LogCapture log;
    LinesFile file(path);
    // Only LF splits lines: the CR stays with a, and the final LF leaves an empty last line, which
    // lets ToString give back the same bytes.
    EXPECT_EQ(file.Lines(), (Lines{"a\r", "b", ""}));
    EXPECT_EQ(file.Count(), 3);
    EXPECT_EQ(file.ToString(), "a\r\nb\n");
    EXPECT_EQ(file.Filename(), path);
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "Read 3 lines from " + path));
}

TEST_F(LinesFileDir, MissingOrEmptyFileLeavesNoLines) {
    // A missing and an empty file both give 0 lines rather than one empty line, with one error
    // naming the path.
    for (const std::string& path : {root_.string() + "/none.txt", put("empty.txt", "")}) {
        LogCapture log;
        LinesFile file(path);
        EXPECT_EQ(file.Count(), 0) << path;
        EXPECT_EQ(file.ToString(), "") << path;
        EXPECT_EQ(log.Count(VeskLogType::Error, "Bad lines file : " + path), 1) << path;
    }
}

TEST_F(LinesFileDir, WriteStoresTheLinesWithoutByteOrderMark) {
    const std::string path = put("w.txt", "\xEF\xBB\xBFkeep\nold");
    LinesFile file(path);
    EXPECT_EQ(file.Get(0), "keep");
    file.Lines()[1] = "new é";
    EXPECT_TRUE(file.Write());
    EXPECT_EQ(content(path), "keep\nnew é");
    EXPECT_FALSE(LinesFile().Write());
}

TEST(LinesFile, GetAndIndent) {
    LinesFile file = withLines({"  a", "\tb", "c", "\u3000d", ""});
    EXPECT_EQ(file.Get(2), "c");
    EXPECT_EQ(file.GetIndent(0), "  ");
    EXPECT_EQ(file.GetIndent(1), "\t");
    EXPECT_EQ(file.GetIndent(2), "");
    EXPECT_EQ(file.GetIndent(3), "\u3000");
    EXPECT_EQ(file.GetIndent(4), "");
    EXPECT_THROW(file.Get(5), std::out_of_range);
    EXPECT_THROW(file.GetIndent(-1), std::out_of_range);
}

TEST(LinesFile, MatchLineTable) {
    const LinesFile file = withLines({"  alpha = 1", "beta=2", "# gamma", "délta ünïcode", "alpha again"});
    struct Case {
        const char* reg;
        int start;
        int end;
        int want;
    };
    const Case cases[] = {
        {"alpha", 0, -1, 0},        {"^alpha", 0, -1, 4},      {"alpha", 1, -1, 4},
        {"alpha", 1, 3, -1},        {"alpha", -5, 0, 0},       {"alpha", 10, -1, -1},
        {"\\d$", 0, -1, 0},         {"^#\\s+\\w+$", 0, -1, 2}, {"^d.lta", 0, -1, 3},
        {"ü\\w+code", 0, -1, 3},    {"(?i)BETA", 0, -1, 1},    {"beta=2$", 0, -1, 1},
        {"gamma", 0, 99, 2},        {"zzz", 0, -1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(file.MatchLine(c.reg, c.start, c.end), c.want) << c.reg;
}

TEST_F(LinesFileDir, MatchLogsAtDebugLevel) {
    const std::string path = put("m.txt", "one\ntwo");
    LinesFile file(path);
    LogCapture log;
    EXPECT_EQ(file.MatchLine("t.o", 0, -1), 1);
    EXPECT_EQ(file.MatchLine("six", 0, -1), -1);
    EXPECT_EQ(file.MatchLastLine("o", -1, 0), 1);
    EXPECT_EQ(file.MatchLastLine("six", -1, 0), -1);
    // The numbers in match messages count from 0: the line two has index 1 and is logged as :1.
    EXPECT_EQ(log.messages(VeskLogType::Debug),
              (std::vector<std::string>{"Match /t.o/ at " + path + ":1", "Cannot match /six/ at " + path,
                                        "Match /o/ at " + path + ":1", "Cannot match /six/"}));
}

TEST(LinesFile, MatchLastLineSearchesDownwards) {
    const LinesFile file = withLines({"x1", "y", "x2", "y"});
    struct Case {
        int start;
        int want;
    };
    const Case cases[] = {{-1, 2}, {99, 2}, {4, 2}, {3, 2}, {1, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(file.MatchLastLine("^x", c.start, 3), c.want) << c.start;
    EXPECT_EQ(file.MatchLastLine("^y", 1, 3), 1) << "endLine does not limit the search";

    LogCapture log;
    EXPECT_EQ(LinesFile().MatchLastLine("x", -1, -1), -1);
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "Cannot match /x/"));
}

TEST(LinesFile, BadPatternThrows) {
    const LinesFile file = withLines({"a"});
    EXPECT_THROW(file.MatchLine("(unclosed", 0, -1), std::invalid_argument);
    EXPECT_THROW(file.MatchLastLine("[z-a]", -1, -1), std::invalid_argument);
}

TEST(LinesFile, DeleteLineRemovesTheRangeAndLogsIt) {
    LinesFile file = withLines({"a", "b", "c", "d", "e", "f"});
    LogCapture log;
    // The arguments are the first line and a count, so 2, 3 removes c, d and e; the log gives the
    // inclusive range 2-4.
    file.DeleteLine(2, 3);
    EXPECT_EQ(file.Lines(), (Lines{"a", "b", "f"}));
    EXPECT_EQ(log.messages(VeskLogType::Debug),
              (std::vector<std::string>{"Remove lines at :2-4\n[-] c\n[-] d\n[-] e"}));
    EXPECT_THROW(file.DeleteLine(2, 2), std::out_of_range);
    EXPECT_THROW(file.DeleteLine(-1, 1), std::out_of_range);
    EXPECT_EQ(file.Lines(), (Lines{"a", "b", "f"}));
}

TEST(LinesFile, InsertLineTable) {
    struct Case {
        const char* name;
        int at;
        Lines lines;
        bool keepIndent;
        Lines want;
    };
    const Lines start{"  a", "    b", "c"};
    const Case cases[] = {
        {"indent of the line before", 1, {"x"}, true, {"  a", "  x", "    b", "c"}},
        {"no indent", 1, {"x"}, false, {"  a", "x", "    b", "c"}},
        {"at 0 takes line 0's indent", 0, {"x", ""}, true, {"  x", "  ", "  a", "    b", "c"}},
        {"append at the count", 3, {"x", "y"}, false, {"  a", "    b", "c", "x", "y"}},
        {"append with indent of the last line", 3, {"x"}, true, {"  a", "    b", "c", "x"}},
        {"after an indented line", 2, {"x"}, true, {"  a", "    b", "    x", "c"}},
        {"nothing to insert", 1, {}, true, {"  a", "    b", "c"}},
    };
    for (const auto& c : cases) {
        LinesFile file = withLines(start);
        file.InsertLine(c.at, c.lines, c.keepIndent);
        EXPECT_EQ(file.Lines(), c.want) << c.name;
    }
}

TEST(LinesFile, InsertLineLogsTheNewLines) {
    LinesFile file = withLines({"  a"});
    LogCapture log;
    file.InsertLine(1, Lines{"x", "y"}, true);
    // Place 1 is logged as :2, since this message counts from 1, unlike the match and delete
    // messages.
    EXPECT_EQ(log.messages(VeskLogType::Debug), (std::vector<std::string>{"Insert lines at :2\n[+]   x\n[+]   y"}));
}

TEST(LinesFile, InsertLineOutsideTheFileIsRefused) {
    for (int at : {-1, 4}) {
        LinesFile file = withLines({"a", "b", "c"});
        LogCapture log;
        file.InsertLine(at, Lines{"x"}, false);
        EXPECT_EQ(file.Count(), 3);
        EXPECT_EQ(log.messages(VeskLogType::Error),
                  (std::vector<std::string>{"Bad line number " + std::to_string(at) + " at :0-2"}));
    }
    LinesFile empty;
    empty.InsertLine(0, Lines{"x"}, true);
    EXPECT_EQ(empty.Lines(), (Lines{"x"}));
}

TEST(LinesFile, InsertTextSplitsAtLineBreaks) {
    LinesFile file = withLines({"a"});
    file.InsertLine(1, std::string_view("x\r\ny\nz\r"), false);
    // A CR is dropped only as part of CR LF; the one after z has no LF behind it and stays.
    EXPECT_EQ(file.Lines(), (Lines{"a", "x", "y", "z\r"}));
}

TEST(LinesFile, InsertBeforeAndAfterTheFirstMatch) {
    LinesFile file = withLines({"root {", "    leaf", "}", "    leaf"});
    file.InsertAfter("leaf", "twig\nbud", true);
    EXPECT_EQ(file.Lines(), (Lines{"root {", "    leaf", "    twig", "    bud", "}", "    leaf"}));
    file.InsertBefore("^}", "end", false);
    EXPECT_EQ(file.Lines(), (Lines{"root {", "    leaf", "    twig", "    bud", "end", "}", "    leaf"}));
    file.InsertBefore("nothing", "x", false);
    file.InsertAfter("nothing", "x", false);
    EXPECT_EQ(file.Count(), 7);
}

TEST(LinesFile, CopyLinesTable) {
    struct Case {
        int start;
        int end;
        int target;
        bool ok;
        Lines want;
        std::string error;
    };
    // The lines go in before the target, which may lie inside the copied range: 0 to 2 copied to 2
    // gives a, b, then a, b, c, then c. The target must be an existing line, so 3 is refused,
    // although InsertLine would append there. With start 3 and end 0 the error names the start
    // line, so that check comes before the scope check.
    const Case cases[] = {
        {0, 1, 0, true, {"a", "b", "a", "b", "c"}, ""},
        {2, 2, 0, true, {"c", "a", "b", "c"}, ""},
        {0, 2, 2, true, {"a", "b", "a", "b", "c", "c"}, ""},
        {1, 0, 0, false, {"a", "b", "c"}, "Bad lines scope : 1 > 0"},
        {-1, 0, 0, false, {"a", "b", "c"}, "Bad start line : -1"},
        {3, 0, 0, false, {"a", "b", "c"}, "Bad start line : 3"},
        {0, 3, 0, false, {"a", "b", "c"}, "Bad end line : 3"},
        {0, 0, 3, false, {"a", "b", "c"}, "Bad target : 3"},
        {0, 0, -1, false, {"a", "b", "c"}, "Bad target : -1"},
    };
    for (const auto& c : cases) {
        LinesFile file = withLines({"a", "b", "c"});
        LogCapture log;
        EXPECT_EQ(file.CopyLines(c.start, c.end, c.target), c.ok) << c.start << c.end << c.target;
        EXPECT_EQ(file.Lines(), c.want) << c.start << c.end << c.target;
        const std::vector<std::string> errors = c.error.empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{c.error};
        EXPECT_EQ(log.messages(), errors) << c.start << c.end << c.target;
    }
}

TEST(LinesFile, ReplaceMatchedTextTable) {
    struct Case {
        const char* reg;
        const char* str;
        Lines lines;
        Lines want;
        int count;
    };
    // What is replaced is the text of the line's first match, wherever that same text occurs in
    // the line. In fooo boo the match is ooo, so boo stays; in foo boo it is oo, which occurs
    // twice. $1 is inserted as it stands, and an empty match, as x* gives on abc, changes nothing.
    // The count is of changed lines, not of replacements.
    const Case cases[] = {
        {"o+", "0", {"foo boo"}, {"f0 b0"}, 1},
        {"o+", "0", {"fooo boo", "x", "o"}, {"f0 boo", "x", "0"}, 2},
        {"(b)oo", "$1", {"boo foo boo"}, {"$1 foo $1"}, 1},
        {"\\.", "!", {"a.b.c"}, {"a!b!c"}, 1},
        {"x*", "-", {"abc", "xab"}, {"abc", "-ab"}, 1},
        {"é+", "e", {"café éé"}, {"cafe ee"}, 1},
        {"zz", "y", {"abc"}, {"abc"}, 0},
    };
    for (const auto& c : cases) {
        LinesFile file = withLines(c.lines);
        EXPECT_EQ(file.Replace(c.reg, c.str), c.count) << c.reg;
        EXPECT_EQ(file.Lines(), c.want) << c.reg;
    }
}

TEST(LinesFile, ReplaceLogsEachChangedLine) {
    LinesFile file = withLines({"keep", "foo boo"});
    LogCapture log;
    file.Replace("o+", "0");
    EXPECT_EQ(log.messages(VeskLogType::Debug), (std::vector<std::string>{"Line 2 : \n[-] foo boo\n[+] f0 b0"}));
}

TEST(LinesFile, RangeReplacementTable) {
    struct Case {
        const char* name;
        Lines lines;
        Lines with;
        bool keepIndent;
        Lines want;
    };
    // The marker lines stay and the lines between them go. With keepIndent the new lines take the
    // start marker's indent, but blank ones stay as given, unlike in InsertLine.
    const Case cases[] = {
        {"three lines between the markers",
         {"top", "BEGIN", "1", "2", "3", "END", "bottom"}, {"x", "y"}, false,
         {"top", "BEGIN", "x", "y", "END", "bottom"}},
        {"indent of the start line, blank lines as they are",
         {"  BEGIN", "old", "  END"}, {"x", " ", "", "y"}, true,
         {"  BEGIN", "  x", " ", "", "  y", "  END"}},
        {"adjacent markers", {"BEGIN", "END"}, {"x"}, false, {"BEGIN", "x", "END"}},
        {"nothing to insert", {"BEGIN", "a", "END"}, {}, false, {"BEGIN", "END"}},
        {"first markers win", {"BEGIN", "a", "END", "BEGIN", "b", "END"}, {"x"}, false,
         {"BEGIN", "x", "END", "BEGIN", "b", "END"}},
    };
    for (const auto& c : cases) {
        LinesFile file = withLines(c.lines);
        EXPECT_TRUE(file.Replace("BEGIN", "END", std::span<const std::string>(c.with), c.keepIndent)) << c.name;
        EXPECT_EQ(file.Lines(), c.want) << c.name;
    }
}

TEST(LinesFile, RangeReplacementWithOneMarkerForBothEnds) {
    LinesFile file = withLines({"a", "<!-- gen -->", "old", "<!-- gen -->", "b"});
    // The end marker is looked for below the start line; otherwise one pattern for both would
    // match the same line twice.
    EXPECT_TRUE(file.Replace("<!-- gen -->", "<!-- gen -->", std::string_view("new"), false));
    EXPECT_EQ(file.Lines(), (Lines{"a", "<!-- gen -->", "new", "<!-- gen -->", "b"}));
}

TEST(LinesFile, RangeReplacementTextSplitsAtLf) {
    LinesFile file = withLines({"BEGIN", "END"});
    EXPECT_TRUE(file.Replace("BEGIN", "END", std::string_view("x\r\ny"), false));
    // Here only LF splits, so the CR stays on x, where InsertLine would have dropped it.
    EXPECT_EQ(file.Lines(), (Lines{"BEGIN", "x\r", "y", "END"}));
}

TEST(LinesFile, RangeReplacementWithoutARange) {
    // In turn: the only END stands above BEGIN, END is missing, BEGIN is missing, and both are on
    // one line, which is no range because END must be on a later line.
    const Lines cases[] = {
        {"END", "a", "BEGIN", "b"},
        {"BEGIN", "a"},
        {"a", "END"},
        {"BEGIN END", "a"},
    };
    for (const auto& lines : cases) {
        LinesFile file = withLines(lines);
        LogCapture log;
        EXPECT_FALSE(file.Replace("BEGIN", "END", std::string_view("x"), false));
        EXPECT_EQ(file.Lines(), lines);
        EXPECT_EQ(log.messages(VeskLogType::Error),
                  (std::vector<std::string>{"Cannot find replace range /BEGIN/ - /END/ in "}));
    }
}

TEST(LinesFile, ToStringJoinsWithLf) {
    EXPECT_EQ(LinesFile().ToString(), "");
    EXPECT_EQ(withLines({"a", "", "b"}).ToString(), "a\n\nb");
    EXPECT_EQ(withLines({""}).ToString(), "");
}

} // namespace
} // namespace Tech::Vesk::Data
