/*
 * Exercises the reading, writing and JSON side of IOUtils against real files in a directory that
 * the fixture supplies. A test usually prepares files with put(), calls IOUtils with a relative
 * name, and then checks the disk through content() or topNames() and the log through LogCapture.
 * Failures are provoked for real: a process-wide file-size limit, a file where a directory is
 * needed, a directory where a file is needed. The retry tests also read the pauses list, which
 * outlives a single write and so collects the waits of several writes in order.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/data/utils/IOTestDir.h"
#include "lite/data/utils/IOUtils.h"

namespace Tech::Vesk::Utils {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Logger::VeskLogType;
using Testing::LogCapture;

class IOUtilsFiles : public Testing::IOTestDir {};

// Takes numbers instead of a string literal because the samples contain zero bytes, at which a
// literal converted to std::string would end.
std::string textOf(std::initializer_list<std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

struct TextCase {
    const char* name;
    std::string bytes;
    bool bom;
    std::string text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TextCase. A failure then shows the case name instead of raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// The directory fixture is already a test class, so only the parameter interface is added.
// TestWithParam would bring in a second test base.
class IOUtilsReadText : public Testing::IOTestDir, public ::testing::WithParamInterface<TextCase> {};

TEST_P(IOUtilsReadText, DecodesByTheByteOrderMark) {
    put("t.txt", GetParam().bytes);
    // The result is an optional, and comparing it with a string also fails when it holds nothing,
    // so no separate has_value() check is needed.
    EXPECT_EQ(IOUtils::ReadTextFile("t.txt", GetParam().bom), GetParam().text);
}

// The UTF-32 LE mark FF FE 00 00 begins with the UTF-16 LE mark FF FE, so the longer one has to be
// recognised first. In Utf16Be the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
// which is F0 9F 98 80 in UTF-8. Without the flag, FF and FE are invalid UTF-8 and each turns into
// EF BF BD, while the zero byte stays. The case names become test names, so they may hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Marks, IOUtilsReadText,
    ::testing::Values(TextCase{"Plain", "h\xC3\xA9", false, "h\xC3\xA9"},
                      TextCase{"Utf8MarkDropped", "\xEF\xBB\xBFhi", false, "hi"},
                      TextCase{"Utf8MarkDroppedWithBom", "\xEF\xBB\xBFhi", true, "hi"},
                      TextCase{"OnlyTheFirstMarkDropped", "\xEF\xBB\xBF\xEF\xBB\xBFhi", true, "\xEF\xBB\xBFhi"},
                      TextCase{"Utf16Le", textOf({0xFF, 0xFE, 'h', 0, 0x2D, 0x4E}), true, "h\xE4\xB8\xAD"},
                      TextCase{"Utf16Be", textOf({0xFE, 0xFF, 0, 'h', 0xD8, 0x3D, 0xDE, 0x00}), true,
                               "h\xF0\x9F\x98\x80"},
                      TextCase{"Utf32Le", textOf({0xFF, 0xFE, 0, 0, 'h', 0, 0, 0, 0x00, 0xF6, 0x01, 0x00}), true,
                               "h\xF0\x9F\x98\x80"},
                      TextCase{"Utf32Be", textOf({0, 0, 0xFE, 0xFF, 0, 0, 0, 'h'}), true, "h"},
                      TextCase{"Utf16MarkIgnoredWithoutBom", textOf({0xFF, 0xFE, 'h', 0}), false,
                               textOf({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 'h', 0})},
                      TextCase{"Empty", "", true, ""}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(IOUtilsFiles, ReadTextFileOfAMissingFileLogsTheError) {
    LogCapture log;
    EXPECT_FALSE(IOUtils::ReadTextFile("missing.txt", false).has_value());
    EXPECT_EQ(log.messages(VeskLogType::Debug), (std::vector<std::string>{"[read] missing.txt"}));
    const auto records = log.records();
    // Has to be an ASSERT: it ends the test before back() is called on a list that might be empty.
    ASSERT_EQ(log.Count(VeskLogType::Error), 1);
    EXPECT_EQ(records.back().message, "Read text file error : missing.txt");
    EXPECT_TRUE(records.back().exception);
}

TEST_F(IOUtilsFiles, ReadFileGivesTheBytesOrNoneForAMissingFile) {
    put("data.bin", textOf({0, 1, 0xFF}));
    LogCapture log;
    EXPECT_EQ(IOUtils::ReadFile("data.bin"), (Bytes{0, 1, 0xFF}));
    EXPECT_FALSE(IOUtils::ReadFile("missing.bin").has_value());
    EXPECT_FALSE(IOUtils::ReadFile("").has_value());
    // Only the successful read leaves an entry. The missing file and the empty name give no value
    // without logging, and the logged name is the full path, whereas ReadTextFile logs the name as
    // given.
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"[read] " + at("data.bin")}));
}

// A missing file is an ordinary empty result, but a file that exists and cannot be read ends in an
// exception, so a caller has two kinds of failure to handle.
TEST_F(IOUtilsFiles, ReadFileLetsAReadErrorThrough) {
    // Reading this file at offset 0 fails with an I/O error.
    EXPECT_THROW(IOUtils::ReadFile("/proc/self/mem"), std::filesystem::filesystem_error);
}

TEST_F(IOUtilsFiles, WriteTextFileWritesUtf8WithOrWithoutTheMark) {
    LogCapture log;
    EXPECT_TRUE(IOUtils::WriteTextFile("plain.txt", "a\xE4\xB8\xAD\xF0\x9F\x98\x80", false));
    EXPECT_TRUE(IOUtils::WriteTextFile("marked.txt", "hi", true));
    EXPECT_EQ(content("plain.txt"), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(content("marked.txt"), "\xEF\xBB\xBFhi");
    // The UTF-8 mark is dropped on reading whichever flag is passed, so marked text comes back
    // unchanged both ways.
    EXPECT_EQ(IOUtils::ReadTextFile("marked.txt", false), "hi");
    EXPECT_EQ(IOUtils::ReadTextFile("marked.txt", true), "hi");
    // Four UTF-16 units: a, 中 and the surrogate pair of 😀.
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[write] plain.txt, 4 characters"));
    EXPECT_EQ(log.Count(VeskLogType::Error), 0);
}

TEST_F(IOUtilsFiles, WritesCreateMissingDirectoriesAndReplaceOldContent) {
    EXPECT_TRUE(IOUtils::WriteFile("a/b/c.bin", Bytes{1, 2, 3}));
    EXPECT_EQ(content("a/b/c.bin"), textOf({1, 2, 3}));
    // Writing nothing over three bytes must leave an empty file, not skip the write.
    EXPECT_TRUE(IOUtils::WriteFile("a/b/c.bin", Bytes{}));
    EXPECT_EQ(content("a/b/c.bin"), "");
    EXPECT_TRUE(IOUtils::WriteTextFile(at("a/t.txt"), "long old text", false));
    // The new text is shorter than the old one, so a write without truncation would leave a
    // visible tail.
    EXPECT_TRUE(IOUtils::WriteTextFile(at("a/t.txt"), "new", false));
    EXPECT_EQ(content("a/t.txt"), "new");
}

// A bare name has an empty parent path, so there is no directory to create, and that must not
// count as an error.
TEST_F(IOUtilsFiles, ABareFileNameIsWrittenInTheWorkingDirectory) {
    LogCapture log;
    EXPECT_TRUE(IOUtils::WriteTextFile("output.log", "", false));
    EXPECT_TRUE(IOUtils::WriteFile("raw.bin", Bytes{7}));
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "output.log"));
    EXPECT_EQ(content("raw.bin"), textOf({7}));
    EXPECT_EQ(log.messages(VeskLogType::Debug),
              (std::vector<std::string>{"[write] output.log, 0 characters", "[write] raw.bin, 1 bytes"}));
    EXPECT_EQ(log.Count(VeskLogType::Error), 0);
}

// Renaming a new file over link.txt would replace the link itself, and a newly created file would
// take its mode from the umask. The checks therefore demand that the write reaches the link's
// target and keeps the mode 0640.
TEST_F(IOUtilsFiles, ReplacingKeepsTheFilesPermissionsAndFollowsALink) {
    put("real.txt", "old");
    std::filesystem::permissions(at("real.txt"), std::filesystem::perms(0640));
    std::filesystem::create_symlink("real.txt", at("link.txt"));
    EXPECT_TRUE(IOUtils::WriteTextFile("link.txt", "new", false));
    EXPECT_TRUE(std::filesystem::is_symlink(at("link.txt")));
    EXPECT_EQ(content("real.txt"), "new");
    EXPECT_EQ(std::filesystem::status(at("real.txt")).permissions(), std::filesystem::perms(0640));
}

// The file-size limit makes every write past 16 bytes fail (EFBIG), even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. Once it is ignored, the oversized write returns
        // EFBIG and the code under test sees an ordinary error.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays as it was, because an unprivileged
        // process could not raise it again.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restoring in the destructor keeps the limit inside one block, even when an exception leaves
    // it, so later tests can write files of normal size.
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

TEST_F(IOUtilsFiles, AFailedWriteLeavesTheOldContentAndNoTemporaryFile) {
    put("save.txt", "old save");
    put("save.bin", "old bytes");
    LogCapture log;
    {
        // Both writes ask for 100 bytes against a limit of 16, so no attempt can succeed while
        // this object lives.
        FileSizeLimit limit(16);
        EXPECT_FALSE(IOUtils::WriteTextFile("save.txt", std::string(100, 'n'), false));
        EXPECT_FALSE(IOUtils::WriteFile("save.bin", Bytes(100, 1)));
    }
    EXPECT_EQ(content("save.txt"), "old save");
    EXPECT_EQ(content("save.bin"), "old bytes");
    // A leftover temporary file would show up here as an additional name.
    EXPECT_EQ(topNames(), (std::vector<std::string>{"save.bin", "save.txt"}));
    // Each failing write waits 100 ms and then 1000 ms, and the second write starts again at 100.
    // The waits are recorded in the list.
    EXPECT_EQ(pauses, (std::vector<long>{100, 1000, 100, 1000}));
    const auto errors = log.messages(VeskLogType::Error);
    EXPECT_EQ(errors, (std::vector<std::string>{"Write text file error : save.txt", "Write file error : save.bin"}));
    for (const auto& r : log.records()) {
        if (r.type == VeskLogType::Error) {
            // This is the system's text for EFBIG, which shows that the log carries the real cause
            // and not just a general failure.
            EXPECT_NE(r.exceptionMessage.find("File too large"), std::string::npos);
        }
    }
    int retryLines = 0;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    for (const auto& line : log.messages(VeskLogType::Debug))
        if (line.rfind("Try IO task error ", 0) == 0 && line.find("File too large") != std::string::npos) ++retryLines;
    EXPECT_EQ(retryLines, 4); // two per write, each with the error's message
}

TEST_F(IOUtilsFiles, AWriteThatSucceedsOnTheSecondAttemptReportsSuccess) {
    put("slot.txt", "old");
    LogCapture log;
    {
        FileSizeLimit small(16);
        // The pause is where the failing condition goes away.
        detail::SetRetryPause([](std::chrono::milliseconds ms) {
            // This hook takes the place of the one in use before, so it has to record the pause
            // itself for the check below.
            pauses.push_back(ms.count());
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // A process may raise its soft limit up to the hard one without privileges, so the
            // attempt after this pause can write all 100 bytes.
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_TRUE(IOUtils::WriteTextFile("slot.txt", std::string(100, 'n'), false));
    }
    EXPECT_EQ(content("slot.txt"), std::string(100, 'n'));
    // One entry means that the second attempt succeeded and the 1000 ms wait was never reached.
    EXPECT_EQ(pauses, (std::vector<long>{100}));
    // A failure that a retry overcomes is not logged as an error.
    EXPECT_EQ(log.Count(VeskLogType::Error), 0);
}

TEST_F(IOUtilsFiles, AWriteOntoADirectoryFailsAndLeavesIt) {
    // The inner directory makes the target non-empty, so its survival shows that nothing was
    // cleared away to make room for the file.
    std::filesystem::create_directories(at("taken/inner"));
    LogCapture log;
    EXPECT_FALSE(IOUtils::WriteFile("taken", Bytes{1}));
    EXPECT_TRUE(std::filesystem::is_directory(at("taken/inner")));
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Write file error : taken"}));
    EXPECT_EQ(topNames(), (std::vector<std::string>{"taken"}));
}

TEST_F(IOUtilsFiles, AWriteWhoseDirectoryCannotBeMadeLogsOnlyTheDirectoryError) {
    put("blocker", "a file where a directory should be");
    LogCapture log;
    EXPECT_FALSE(IOUtils::WriteTextFile("blocker/x.txt", "x", false));
    // Failing to make the directory ends the write early, so no "Write text file error" entry
    // follows.
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Create dir error"}));
}

struct Score {
    std::string name;
    int points = 0;
};
// The JSON library finds this pair by argument-dependent lookup, so both must stay in the
// namespace of Score.
void to_json(nlohmann::json& j, const Score& s) { j = {{"name", s.name}, {"points", s.points}}; }
void from_json(const nlohmann::json& j, Score& s) {
    // at() throws when the key is absent, so an incomplete object is not read as a Score with
    // default values.
    j.at("name").get_to(s.name);
    j.at("points").get_to(s.points);
}

TEST_F(IOUtilsFiles, SerialisedObjectsComeBack) {
    const std::vector<Score> scores{{"Ann", 3}, {"Bo", -1}};
    LogCapture log;
    IOUtils::SerializeMethod("saves/scores.json", scores);
    // Reading gives a plain JSON value without type information. The caller names the type in
    // get() below.
    const auto graph = IOUtils::ReserializeMethod("saves/scores.json");
    ASSERT_TRUE(graph.has_value());
    const auto back = graph->get<std::vector<Score>>();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].name, "Bo");
    EXPECT_EQ(back[1].points, -1);
    // Writing logs the name as given and reading logs the full path. The spelling of the tags is
    // part of the expected text.
    EXPECT_EQ(log.messages(VeskLogType::Debug),
              (std::vector<std::string>{"[SErialize] saves/scores.json", "[Reserialize] " + at("saves/scores.json")}));
}

TEST_F(IOUtilsFiles, ReserialisingAMissingFileGivesNoneAndABrokenOneThrows) {
    EXPECT_FALSE(IOUtils::ReserializeMethod("missing.json").has_value());
    // The object breaks off after the colon, so the file exists but cannot be parsed, which has to
    // differ from the empty result for a missing file.
    put("broken.json", "{\"name\":");
    EXPECT_THROW(IOUtils::ReserializeMethod("broken.json"), nlohmann::json::parse_error);
}

TEST_F(IOUtilsFiles, SerialisingLetsErrorsThrough) {
    put("blocker", "x");
    // The same obstacle makes WriteTextFile return false and log, but here the exception reaches
    // the caller.
    EXPECT_THROW(IOUtils::SerializeMethod("blocker/s.json", nlohmann::json::array()), std::filesystem::filesystem_error);
    // The byte FF never occurs in UTF-8, so turning this value into text fails, and the attempt
    // must not leave even an empty bad.json behind.
    EXPECT_THROW(IOUtils::SerializeMethod("bad.json", nlohmann::json("\xFF")), nlohmann::json::type_error);
    EXPECT_FALSE(std::filesystem::exists(at("bad.json")));
}

} // namespace
} // namespace Tech::Vesk::Utils
