/*
 * Tests a source that keeps named texts in memory and mirrors each to a file of its own in one
 * directory. A change shows in memory at once, while the save worker does the file work later, so
 * a test that changes texts calls WaitForSaves before it looks at the files. Loading is tested by
 * putting files in place first and then building a source over them. Captured log lines tell what
 * was written or refused, and a blocking task holds the worker where several changes must still be
 * pending together.
 */
#include "lite/persist/source/TextFilesSource.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/persist/DataPersistManager.h"
#include "lite/persist/PersistTestSupport.h"
#include "lite/persist/PersistUtils.h"

namespace Tech::Vesk::Persist::Source {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Logger::VeskLogType;
using Testing::BlockingTask;
using Testing::LogCapture;
using Testing::WaitForSaves;
using Utils::PersistUtils;

const Bytes key{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

class TextFiles : public Testing::SaveDirTest {
protected:
    std::string dir() const { return root.string(); }
    // Lines of the data file writes ("(n bytes) -> file") captured so far.
    static std::vector<std::string> writes(const LogCapture& capture) {
        std::vector<std::string> lines;
        // Deletions log another form, "X -> file", and do not match.
        for (const std::string& m : capture.messages(VeskLogType::Debug))
            if (m.find(" bytes) -> ") != std::string::npos) lines.push_back(m);
        return lines;
    }
};

TEST_F(TextFiles, LoadsEveryDecodableFileAndLogsTheOneThatIsNot) {
    PersistUtils::WriteDataFile(dir(), "level", "5", key);
    PersistUtils::WriteDataFile(dir(), "name", "Ann", key);
    PersistUtils::WriteDataFile(dir(), "moved", "x", key);
    std::filesystem::rename(root / "moved", root / "renamed"); // under another name it no longer decodes
    PersistUtils::WriteDataFile(dir(), "inner", "y", key);
    std::filesystem::create_directory(root / "sub");
    std::filesystem::rename(root / "inner", root / "sub" / "inner"); // subdirectories are not loaded
    LogCapture capture;
    TextFilesSource source(dir(), key);
    EXPECT_EQ(source.Keys(), (std::vector<std::string>{"level", "name"}));
    EXPECT_EQ(source.Get("level"), "5");
    // The one error belongs to "renamed"; the subdirectory is passed over in silence.
    EXPECT_EQ(capture.Count(VeskLogType::Error), 1);
    EXPECT_TRUE(capture.ContainsPart(VeskLogType::Error, "Data check error "));
}

// The pid of a process that has ended.
pid_t endedPid() {
    // The child leaves through _exit so that it runs none of the exit handlers and flushes none of
    // the buffers it copied from the test process. The waitpid matters too: until it is reaped, an
    // ended child still holds its pid.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Interrupted writes of ended processes hold no save data and are removed;
// one of this process or of a live one may still be renamed into place.
TEST_F(TextFiles, RemovesTheTemporaryFilesOfEndedProcessesAndLoadsNoneOfThem) {
    put("level", "5");
    const std::string ended = ".level." + std::to_string(endedPid()) + ".7.tmp";
    // Linux gives out no pid this high, so no process can own this file, while pid 1 below runs
    // for as long as the system does.
    const std::string noSuchPid = ".level.99999999.3.tmp";
    const std::string own = ".level." + std::to_string(::getpid()) + ".2.tmp";
    const std::string live = ".level.1.9.tmp";
    // The leftovers are plain text just like "level" and the source has no key, so only the form
    // of their names can keep them from loading.
    for (const std::string& name : {ended, noSuchPid, own, live}) put(name, "half a wri");
    LogCapture capture;
    TextFilesSource source(dir(), std::nullopt);
    EXPECT_EQ(source.Keys(), std::vector<std::string>{"level"});
    std::vector<std::string> kept{"level", own, live};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries(), kept);
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
}

// A value stored under such a name would be taken for a leftover.
TEST_F(TextFiles, RefusesANameOfTheFormOfATemporaryFile) {
    TextFilesSource source(dir(), key);
    LogCapture capture;
    source.Create(".x.12.3.tmp", "v");
    source.Update(".x.12.3.tmp", "v");
    source.Delete(".x.12.3.tmp");
    // This name lacks the second number, so it does not have the refused form and is saved as an
    // ordinary one.
    source.Create(".x.12.tmp", "kept");
    ASSERT_TRUE(WaitForSaves());
    const std::string error = "Save data name has the form of a temporary file : \".x.12.3.tmp\"";
    EXPECT_EQ(capture.messages(VeskLogType::Error), (std::vector<std::string>{error, error, error}));
    EXPECT_EQ(source.Keys(), std::vector<std::string>{".x.12.tmp"});
    EXPECT_EQ(entries(), std::vector<std::string>{".x.12.tmp"});
}

TEST_F(TextFiles, CreatesAMissingDirectoryAndStartsEmpty) {
    TextFilesSource source(at("a/b"), key);
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));
    EXPECT_TRUE(source.Keys().empty());
}

TEST_F(TextFiles, CreateIsVisibleAtOnceAndWrittenByTheWorker) {
    TextFilesSource source(dir(), key);
    source.Create("level", "5");
    EXPECT_EQ(source.Get("level"), "5");
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(PersistUtils::ReadDataFile(dir(), "level", key), "5");
    // The second source can only know what reached the files, so equal caches show that nothing
    // was lost on the way.
    TextFilesSource reloaded(dir(), key);
    EXPECT_EQ(reloaded.Cache(), source.Cache());
}

TEST_F(TextFiles, NullTextIsRefusedWithTheIdeographicSpace) {
    TextFilesSource source(dir(), key);
    source.Create("level", "5");
    LogCapture capture;
    source.Create("level", std::nullopt);
    source.Update("level", std::nullopt);
    // The three bytes E3 80 80 are U+3000, the ideographic space, in UTF-8.
    EXPECT_EQ(capture.messages(VeskLogType::Error),
              (std::vector<std::string>{"Save data is null :\xE3\x80\x80level", "Save data is null :\xE3\x80\x80level"}));
    EXPECT_EQ(source.Get("level"), "5");
}

TEST_F(TextFiles, UpdateChangesOnlyNamesThatExist) {
    TextFilesSource source(dir(), key);
    source.Create("level", "5");
    LogCapture capture;
    source.Update("missing", "1");
    source.Update("level", "6");
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
    EXPECT_FALSE(source.Has("missing"));
    ASSERT_TRUE(WaitForSaves());
    EXPECT_FALSE(exists("missing"));
    EXPECT_EQ(PersistUtils::ReadDataFile(dir(), "level", key), "6");
}

TEST_F(TextFiles, DeleteRemovesTheEntryAndTheFile) {
    TextFilesSource source(dir(), key);
    source.Create("level", "5");
    // The write of "level" may still be queued or already done when this runs; either way the
    // directory must end up empty.
    source.Delete("level");
    source.Delete("never_there");
    EXPECT_FALSE(source.Has("level"));
    ASSERT_TRUE(WaitForSaves());
    EXPECT_TRUE(entries().empty());
}

TEST_F(TextFiles, DeleteThenCreateWhileTheWorkerIsBusyWritesTheNewTextOnce) {
    TextFilesSource source(dir(), key);
    source.Create("level", "5");
    // Gets the write of "5" out of the way, so that the captured lines hold only what the two
    // changes below cause.
    ASSERT_TRUE(WaitForSaves());
    auto gate = std::make_shared<BlockingTask>();
    DataPersistManager::Append(gate);
    ASSERT_TRUE(gate->WaitStarted());
    LogCapture capture;
    source.Delete("level");
    source.Create("level", "7");
    gate->Release();
    ASSERT_TRUE(WaitForSaves());
    // The size is that of the encoded file: "7" is one character but takes five bytes under this
    // key. No deletion is logged, since the newer Create supersedes it.
    EXPECT_EQ(writes(capture), std::vector<std::string>{"(5 bytes) -> " + at("level")});
    EXPECT_FALSE(capture.ContainsPart(VeskLogType::Debug, "X -> "));
    EXPECT_EQ(PersistUtils::ReadDataFile(dir(), "level", key), "7");
}

// The queued tasks must own their names, texts, directory and key. Anything that pointed into the
// source would dangle once the inner block ends, while the gate still holds the worker.
TEST_F(TextFiles, PendingWritesCarryTheirOwnCopies) {
    auto gate = std::make_shared<BlockingTask>();
    DataPersistManager::Append(gate);
    ASSERT_TRUE(gate->WaitStarted());
    {
        TextFilesSource source(dir(), key);
        source.Create("a", "1");
        source.Create("b", "2");
        source.Delete("b");
    } // the source is gone before its tasks run
    gate->Release();
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(entries(), std::vector<std::string>{"a"});
    EXPECT_EQ(PersistUtils::ReadDataFile(dir(), "a", key), "1");
}

// The text in shown is the name as the error prints it. It differs from name only where a NUL byte
// is printed as \0.
struct UnsafeNameCase {
    const char* label;
    std::string name;
    std::string shown;
};

void PrintTo(const UnsafeNameCase& c, std::ostream* os) { *os << c.label; }

class TextFilesUnsafeName : public TextFiles, public ::testing::WithParamInterface<UnsafeNameCase> {};

// A name is one file inside the save directory: nothing may be written or
// deleted anywhere else.
TEST_P(TextFilesUnsafeName, IsRefusedByCreateUpdateSetTextAndDelete) {
    const UnsafeNameCase& c = GetParam();
    // The victim lies next to the save directory, so "../victim" would reach it if the name were
    // joined to the path unchecked.
    put("outside/victim", "keep me");
    TextFilesSource source(at("outside/save"), std::nullopt);
    LogCapture capture;
    source.Create(c.name, "x");
    source.Update(c.name, "x");
    source.SetText(c.name, "x");
    source.Delete(c.name);
    ASSERT_TRUE(WaitForSaves());
    const std::string error = "Save data name is not a plain file name : \"" + c.shown + "\"";
    EXPECT_EQ(capture.messages(VeskLogType::Error), (std::vector<std::string>{error, error, error, error}));
    EXPECT_TRUE(source.Keys().empty());
    EXPECT_EQ(text("outside/victim"), "keep me");
    EXPECT_EQ(entries("outside"), (std::vector<std::string>{"save", "victim"}));
    EXPECT_TRUE(entries("outside/save").empty());
}

// The "nul" case passes the length 7 because a constructor without it would stop at the NUL and
// yield "vic". A backslash is an ordinary character in a Linux file name, but it is refused like a
// slash.
INSTANTIATE_TEST_SUITE_P(
    Names, TextFilesUnsafeName,
    ::testing::Values(UnsafeNameCase{"parent_path", "../victim", "../victim"},
                      UnsafeNameCase{"absolute", "/tmp/victim", "/tmp/victim"},
                      UnsafeNameCase{"subdirectory", "sub/item", "sub/item"},
                      UnsafeNameCase{"backslash", "..\\victim", "..\\victim"},
                      UnsafeNameCase{"dot", ".", "."}, UnsafeNameCase{"dot_dot", "..", ".."},
                      UnsafeNameCase{"nul", std::string("vic\0tim", 7), "vic\\0tim"},
                      UnsafeNameCase{"empty", "", ""}));

// SetText replaces a present text in place and queues its write; an equal
// text that has reached its file queues nothing; a new name is added.
TEST_F(TextFiles, SetTextWritesOnlyAChange) {
    // Written before the capture starts, so it is not among the writes counted below.
    PersistUtils::WriteDataFile(dir(), "level", "5", key);
    TextFilesSource source(dir(), key);
    LogCapture capture;
    source.SetText("level", "5");
    source.SetText("level", "12345678901234567890"); // longer than a short string holds
    source.SetText("gold", "7");
    EXPECT_EQ(source.Cache(), (TextMap{{"gold", "7"}, {"level", "12345678901234567890"}}));
    // Both texts must have reached their files before the equal one is set again, as that is the
    // condition for queuing nothing.
    ASSERT_TRUE(WaitForSaves());
    source.SetText("level", "12345678901234567890");
    source.SetText("level", "6");
    ASSERT_TRUE(WaitForSaves());
    // The long text, "gold" and "6" make three; the two calls with an equal text add none.
    EXPECT_EQ(writes(capture).size(), 3u);
    TextFilesSource again(dir(), key);
    EXPECT_EQ(again.Cache(), (TextMap{{"gold", "7"}, {"level", "6"}}));
}

// The names "." and ".." are refused, but one that merely starts with dots is an ordinary file
// name.
TEST_F(TextFiles, NamesWithDotsAndSpacesAreFine) {
    TextFilesSource source(dir(), key);
    source.Create("..hidden", "1");
    source.Create("item 1.bak", "2");
    ASSERT_TRUE(WaitForSaves());
    EXPECT_EQ(entries(), (std::vector<std::string>{"..hidden", "item 1.bak"}));
}

// Wildcard characters are plain characters of a name: the load lists every file.
TEST_F(TextFiles, NamesWithWildcardCharactersLoadAgain) {
    const std::vector<std::string> names{"*", "*hidden", "**", "?", "a*b", "level*"};
    {
        TextFilesSource source(dir(), key);
        for (const std::string& name : names) source.Create(name, "v " + name);
        ASSERT_TRUE(WaitForSaves());
    }
    TextFilesSource again(dir(), key);
    for (const std::string& name : names) EXPECT_EQ(again.Get(name), "v " + name) << name;
    // Get would not notice a surplus entry; the size does.
    EXPECT_EQ(again.Cache().size(), names.size());
}

// A stray file whose name holds a "\\" is no save of this source (such names
// are refused): loading reads neither it nor the file its name would reach.
TEST_F(TextFiles, LoadsNoFileNamedLikeAPath) {
    put("level", "5");
    put("\\level", "stray");
    put("..\\victim", "stray");
    TextFilesSource source(dir(), std::nullopt);
    EXPECT_EQ(source.Cache(), (TextMap{{"level", "5"}}));
}

TEST_F(TextFiles, QueriesAnswerFromMemory) {
    TextFilesSource source(dir(), std::nullopt);
    for (const char* name : {"item_sword", "item_", "items", "level", "item_axe"}) source.Create(name, name);
    // "item_" matches as its own prefix, while "items" differs at the fifth character and is left
    // out.
    EXPECT_EQ(source.FindWithPrefix("item_"),
              (TextMap{{"item_", "item_"}, {"item_axe", "item_axe"}, {"item_sword", "item_sword"}}));
    EXPECT_TRUE(source.FindWithPrefix("zz").empty());
    EXPECT_EQ(source.FindWithPrefix("").size(), 5u);
    const std::vector<std::string> names{"level", "", "gold"};
    // The list form answers by position, one flag per name asked. An empty name can be asked for
    // and counts as absent.
    EXPECT_EQ(source.Has(names), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(source.Get(""), std::nullopt);
    EXPECT_EQ(source.Get("gold"), std::nullopt);
}

} // namespace
} // namespace Tech::Vesk::Persist::Source
