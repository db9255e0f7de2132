/*
 * Tests the file and directory operations of IOUtils on a real temporary directory: create,
 * delete, copy, move and flush. The checks combine the return value, the resulting files and the
 * log lines, and the pauses recorded by the fixture tell whether an operation was retried.
 * Failures are mostly logged and returned as false; CopyDir differs, as it lets a copy error out
 * as an exception.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include <unistd.h>

#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IOTestDir.h"
#include "lite/data/utils/IOUtils.h"

namespace Tech::Vesk::Utils {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;
namespace fs = std::filesystem;

// tree() turns a directory into a list of strings, so one comparison finds missing, extra and
// changed files together. Directories end in "/" to tell them from empty files.
class IOUtilsDirs : public Testing::IOTestDir {
protected:
    // Every file below `dir`, relative and sorted, as "name=content".
    std::vector<std::string> tree(const std::string& dir) const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
            const std::string rel = e.path().lexically_relative(root / dir).string();
            out.push_back(e.is_directory() ? rel + "/" : rel + "=" + content(dir + "/" + rel));
        }
        // A directory iterator has no fixed order, so the names must be sorted before they can be
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Three directories are made, but the one log line names just the deepest, with its absolute path.
// An empty name is refused without a log line.
TEST_F(IOUtilsDirs, CreateDirMakesAllParentsOnce) {
    LogCapture log;
    EXPECT_FALSE(IOUtils::CreateDir(""));
    EXPECT_TRUE(IOUtils::CreateDir("a/b/c"));
    EXPECT_TRUE(fs::is_directory(at("a/b/c")));
    EXPECT_TRUE(IOUtils::CreateDir("a/b")); // exists: nothing logged
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"[Create] " + at("a/b/c")}));
}

// A regular file cannot have children, so each of the three attempts fails, with two pauses in
// between. The error is logged once, after the last attempt, and carries the exception.
TEST_F(IOUtilsDirs, CreateDirFailsAfterThreeAttemptsWhenAFileIsInTheWay) {
    put("a/file", "x");
    LogCapture log;
    EXPECT_FALSE(IOUtils::CreateDir("a/file/sub"));
    EXPECT_EQ(pauses, (std::vector<long>{100, 1000}));
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Create dir error"}));
    EXPECT_TRUE(log.records().back().exception);
    EXPECT_EQ(content("a/file"), "x");
}

// What counts is that the target is gone afterwards, so a missing one, or an empty name, is a
// success.
TEST_F(IOUtilsDirs, DeletingWhatIsNotThereSucceedsSilently) {
    put("file", "x");
    LogCapture log;
    EXPECT_TRUE(IOUtils::DeleteDir(""));
    EXPECT_TRUE(IOUtils::DeleteDir("missing"));
    EXPECT_TRUE(IOUtils::DeleteFile("missing.txt"));
    EXPECT_TRUE(IOUtils::DeleteFile(""));
    EXPECT_EQ(log.Count(), 0);
}

TEST_F(IOUtilsDirs, DeleteRemovesTreesAndFiles) {
    put("d/x/y.txt", "1");
    put("f.txt", "2");
    LogCapture log;
    EXPECT_TRUE(IOUtils::DeleteDir("d"));
    EXPECT_TRUE(IOUtils::DeleteFile("f.txt"));
    EXPECT_TRUE(topNames().empty());
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"[Delete] " + at("d"), "[Delete] " + at("f.txt")}));
}

TEST_F(IOUtilsDirs, CopyFileCreatesTheTargetDirectory) {
    put("src.txt", "data");
    LogCapture log;
    EXPECT_TRUE(IOUtils::CopyFile("src.txt", "out/deep/dst.txt", false));
    EXPECT_EQ(content("out/deep/dst.txt"), "data");
    EXPECT_EQ(content("src.txt"), "data");
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Copy] src.txt => out/deep/dst.txt"));
    // A bare name has no parent directory to create and must not fail because of that.
    EXPECT_TRUE(IOUtils::CopyFile("src.txt", "copy.txt", false)); // bare target name
    EXPECT_EQ(content("copy.txt"), "data");
}

// An existing target is treated like any other copy error: it goes through both pauses before the
// call gives up.
TEST_F(IOUtilsDirs, CopyFileReplacesAnExistingTargetOnlyWhenAllowed) {
    put("src.txt", "new");
    put("dst.txt", "old");
    LogCapture log;
    EXPECT_FALSE(IOUtils::CopyFile("src.txt", "dst.txt", false));
    EXPECT_EQ(content("dst.txt"), "old");
    EXPECT_EQ(pauses, (std::vector<long>{100, 1000}));
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Copy file error"}));
    EXPECT_TRUE(IOUtils::CopyFile("src.txt", "dst.txt", true));
    EXPECT_EQ(content("dst.txt"), "new");
    // Exactly the two files remain, so replacing leaves no helper file behind.
    EXPECT_EQ(topNames(), (std::vector<std::string>{"dst.txt", "src.txt"}));
}

// A missing source is noticed before the first attempt, which is why there are no pauses and no
// exception in the records. A directory given to MoveFile is reported in the same way.
TEST_F(IOUtilsDirs, CopyOrMoveOfAMissingSourceIsLogged) {
    fs::create_directory(at("dir"));
    LogCapture log;
    EXPECT_FALSE(IOUtils::CopyFile("nope.txt", "x.txt", true));
    EXPECT_FALSE(IOUtils::MoveFile("dir", "x.txt", true)); // a directory is not a file
    EXPECT_FALSE(IOUtils::MoveDir("nodir", "y", true));
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (std::vector<std::string>{"Cannot find src file : nope.txt", "Cannot find src file : dir",
                                        "Cannot find src path : nodir"}));
    for (const auto& r : log.records()) EXPECT_FALSE(r.exception);
    EXPECT_TRUE(pauses.empty());
}

// A refused move must leave both files untouched. The later moves show that the source disappears
// and that a missing target directory is created.
TEST_F(IOUtilsDirs, MoveFileMovesAndReplacesOnlyWhenAllowed) {
    put("a.txt", "A");
    put("b.txt", "B");
    LogCapture log;
    EXPECT_FALSE(IOUtils::MoveFile("a.txt", "b.txt", false));
    EXPECT_EQ(content("a.txt"), "A");
    EXPECT_EQ(content("b.txt"), "B");
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Move file error"}));
    EXPECT_TRUE(IOUtils::MoveFile("a.txt", "b.txt", true));
    EXPECT_EQ(content("b.txt"), "A");
    EXPECT_TRUE(IOUtils::MoveFile("b.txt", "sub/c.txt", false));
    EXPECT_EQ(content("sub/c.txt"), "A");
    EXPECT_EQ(topNames(), (std::vector<std::string>{"sub"}));
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Delete] " + at("b.txt")));
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Move] b.txt => sub/c.txt"));
}

// Counts at namespace scope, because the hook is passed as a plain function pointer. It still
// calls the real fsync, so its result is passed on.
int flushedDirs = 0;
int countFlush(int fd) {
    ++flushedDirs;
    return ::fsync(fd);
}

TEST_F(IOUtilsDirs, FlushesFilesAndDirectoriesAndSaysWhenOneIsMissing) {
    put("sub/a.txt", "A");
    flushedDirs = 0;
    const auto old = detail::SetDirectoryFlush(&countFlush);
    LogCapture log;
    EXPECT_TRUE(IOUtils::FlushFile(at("sub/a.txt")));
    EXPECT_TRUE(IOUtils::FlushDir(at("sub")));
    // One file and one directory were flushed, but the file does not go through the directory
    // hook, so the count is 1.
    EXPECT_EQ(flushedDirs, 1);
    EXPECT_FALSE(IOUtils::FlushFile(at("none.txt")));
    EXPECT_FALSE(IOUtils::FlushDir(at("nodir")));
    // Puts the former hook back, so that other tests in this process do not count through this
    // one.
    detail::SetDirectoryFlush(old);
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Flush file error", "Flush dir error"}));
    // Reads as an implication: if the record is an error, it must carry an exception.
    for (const auto& r : log.records()) EXPECT_TRUE(r.type != VeskLogType::Error || r.exception);
}

// Unlike CopyFile, a failed directory move is not repeated, so no pause is recorded.
TEST_F(IOUtilsDirs, MoveDirMovesInOneAttempt) {
    put("from/x.txt", "1");
    put("to/old.txt", "2");
    LogCapture log;
    EXPECT_FALSE(IOUtils::MoveDir("from", "to", false));
    EXPECT_TRUE(pauses.empty());
    const auto errors = log.messages(VeskLogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    const std::string prefix = "Move path error, from => to, error : ";
    EXPECT_EQ(errors[0].substr(0, prefix.size()), prefix);
    // The rest of the line is compared with the exception in the record rather than with a fixed
    // text, because the wording comes from the system.
    EXPECT_EQ(errors[0].substr(prefix.size()), log.records().back().exceptionMessage);
    EXPECT_EQ(tree("to"), (std::vector<std::string>{"old.txt=2"}));

    EXPECT_TRUE(IOUtils::MoveDir("from", "to", true));
    // The old content is replaced, not merged: old.txt is gone.
    EXPECT_EQ(tree("to"), (std::vector<std::string>{"x.txt=1"}));
    EXPECT_TRUE(IOUtils::MoveDir("to", "deep/er/to", false));
    EXPECT_EQ(tree("deep"), (std::vector<std::string>{"er/", "er/to/", "er/to/x.txt=1"}));
}

// On POSIX, rename replaces an empty directory without an error. The refusal must therefore come
// from a check of the target, not from a failing rename.
TEST_F(IOUtilsDirs, MoveDirNeverReplacesAnEmptyDirectorySilently) {
    put("from/x.txt", "1");
    fs::create_directory(at("empty"));
    EXPECT_FALSE(IOUtils::MoveDir("from", "empty", false));
    EXPECT_TRUE(fs::exists(at("from/x.txt")));
}

// The pattern drops b.log, and the rule keeps the skip directory out altogether, so not even an
// empty one is created. The existing dst/a.txt is overwritten without a flag to allow it.
TEST_F(IOUtilsDirs, CopyDirCopiesMatchingFilesAndAcceptedSubdirectories) {
    put("src/a.txt", "a");
    put("src/b.log", "b");
    put("src/sub/c.txt", "c");
    put("src/skip/d.txt", "d");
    put("dst/a.txt", "old");
    LogCapture log;
    // The rule is given a full path, so it searches the whole string for "skip".
    const auto rule = [](const std::string& full) { return full.find("skip") == std::string::npos; };
    EXPECT_TRUE(IOUtils::CopyDir("src", "dst", true, "*.txt", rule));
    EXPECT_EQ(tree("dst"), (std::vector<std::string>{"a.txt=a", "sub/", "sub/c.txt=c"}));
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Copy] " + at("src/a.txt") + " => " + at("dst/a.txt")));
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Copy] " + at("src/sub/c.txt") + " => " + at("dst/sub/c.txt")));
}

// An empty pattern accepts each file, just as "*" does. Without recursion, sub is not even created
// as an empty directory.
TEST_F(IOUtilsDirs, CopyDirWithoutRecursionOrPatternTakesEveryFileOfOneLevel) {
    put("src/a.txt", "a");
    put("src/b.log", "b");
    put("src/sub/c.txt", "c");
    EXPECT_TRUE(IOUtils::CopyDir("src", "dst", false, "", nullptr));
    EXPECT_EQ(tree("dst"), (std::vector<std::string>{"a.txt=a", "b.log=b"}));
}

// The return value does not show that the source was missing; a caller learns it from the log
// alone. No target directory is created either.
TEST_F(IOUtilsDirs, CopyDirOfAMissingSourceIsLoggedAndStillTrue) {
    LogCapture log;
    EXPECT_TRUE(IOUtils::CopyDir("missing", "dst", true, "*", nullptr));
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Cannot find source path : " + at("missing")}));
    EXPECT_FALSE(fs::exists(at("dst")));
}

// The target lies inside the source, so a copy that listed directories while filling them could
// find its own output and go on without end. The expected tree has no copy directory below sub,
// which shows that the target is not copied into itself.
TEST_F(IOUtilsDirs, CopyDirIntoItsOwnSubdirectoryEnds) {
    put("tree/a.txt", "a");
    put("tree/sub/b.txt", "b");
    EXPECT_TRUE(IOUtils::CopyDir("tree", "tree/sub/copy", true, "*", nullptr));
    EXPECT_EQ(tree("tree/sub/copy"), (std::vector<std::string>{"a.txt=a", "sub/", "sub/b.txt=b"}));
}

// The exception reaches the caller of CopyDir, whereas CopyFile logs and returns false. The inner
// directory keeps dst/a.txt from being empty, and the failed copy must leave it in place.
TEST_F(IOUtilsDirs, CopyDirLetsACopyErrorThrough) {
    put("src/a.txt", "a");
    fs::create_directories(at("dst/a.txt/inner")); // a directory where the file goes
    EXPECT_THROW(IOUtils::CopyDir("src", "dst", false, "*", nullptr), fs::filesystem_error);
    EXPECT_TRUE(fs::is_directory(at("dst/a.txt/inner")));
}

} // namespace
} // namespace Tech::Vesk::Utils
