/*
 * Builds and edits zip archives in memory and in files, then reads the result back with an
 * independent raw reader to compare names, contents and order. Create opens or starts an archive,
 * hands it to a callback that adds, reads, moves or deletes entries, and closes it afterwards,
 * which is when the bytes or the file are produced. An exception from the callback is logged and
 * the changes made so far are kept, whereas data that does not open throws before the callback
 * runs. Replaced entries move to the end, so the expected lists depend on order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/RawZip.h"
#include "lite/client_utils/ZipUtils.h"
#include "common/DebugLogging.h"
#include "common/LogCapture.h"
#include "lite/core/Exception.h"
#include "lite/data/utils/IOTestDir.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Utils {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Bytes = std::vector<std::uint8_t>;
using Logger::Log;
using Logger::VeskLogType;
using Testing::DebugLogging;
using Testing::LogCapture;
using Testing::MakeRawZip;
using Testing::ReadRawZip;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }


// An archive without entries consists of just the end-of-central-directory record, which is 22
// bytes long when it has no comment. An empty vector counts as no data and gives the same bytes,
// not an error.
TEST(ZipUtilsCreate, WithoutDataOrCallbackGivesAnEmptyValidArchive) {
    const Bytes bytes = ZipUtils::Create(nullptr);
    EXPECT_EQ(bytes.size(), 22u);
    EXPECT_TRUE(ReadRawZip(bytes).empty());
    EXPECT_EQ(ZipUtils::Create(Bytes{}, nullptr), bytes);
    // And it opens again as an archive.
    EXPECT_EQ(ReadRawZip(ZipUtils::Create(bytes, [](ZipArchive* zip) { ZipUtils::Add(zip, "a", "A"); })),
              (Entries{{"a", "A"}}));
}

// Existing entries keep their order and the new one follows them.
TEST(ZipUtilsCreate, KeepsTheEntriesOfTheDataAndAddsNewOnesDeflated) {
    const Bytes old = MakeRawZip({{"a.txt", "A"}, {"d/b.txt", "B"}});
    const std::string big(5000, 'x');
    const Bytes bytes = ZipUtils::Create(old, [&big](ZipArchive* zip) { ZipUtils::Add(zip, "c.txt", big); });
    EXPECT_EQ(ReadRawZip(bytes), (Entries{{"a.txt", "A"}, {"d/b.txt", "B"}, {"c.txt", big}}));
    EXPECT_NO_THROW(ReadRawZip(ZipUtils::Create([](ZipArchive* zip) { ZipUtils::Add(zip, "z", std::string(3000, 'z')); }), true));
    // Stored without compression, the new entry alone would add more than 5000 bytes, so a growth
    // below 1000 is possible only if it was compressed.
    EXPECT_LT(bytes.size(), old.size() + 1000) << "5000 equal bytes must be compressed";
}

// An archive whose entries outweigh its directory: the zip library then
// appends new entries after the old ones instead of writing all anew.
TEST(ZipUtilsCreate, AddingAfterLargeEntriesLeavesTheCallersBytesAlone) {
    // The fixed seed gives the same 600 irregular bytes on every run. They make the entry's data
    // far larger than the directory record of its short name, which is the condition this test
    // needs.
    std::string noise(600, '\0');
    std::uint32_t state = 12345;
    // The unsigned arithmetic wraps at 32 bits by definition, and the shift takes the top byte of
    // each new state.
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    // Misuse of freed memory need not show the first time, so the edit is repeated with fresh
    // buffers.
    for (int round = 0; round < 20; ++round) {
        const Bytes old = MakeRawZip({{"a.bin", noise}});
        const Bytes before = old;
        const Bytes bytes = ZipUtils::Create(old, [](ZipArchive* zip) { ZipUtils::Add(zip, "b.txt", "B"); });
        // Bytes allocated meanwhile land where a wrongly freed array was.
        const std::vector<Bytes> others(8, Bytes(old.size(), 0xEE));
        // The input is const for the caller, so it must be equal to its copy even after the
        // archive has been opened, changed and closed on top of it.
        EXPECT_EQ(old, before);
        EXPECT_EQ(ReadRawZip(bytes), (Entries{{"a.bin", noise}, {"b.txt", "B"}}));
    }
}

// A damaged archive that still opens: the one entry's compressed size, as
// the central directory gives it, runs over the directory to the file's end.
TEST(ZipUtilsCreate, AnEditThatWouldLeaveAnArchiveThatDoesNotOpenThrows) {
    std::string noise(600, '\0');
    std::uint32_t state = 777;
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    Bytes damaged = MakeRawZip({{"a.bin", noise}});
    // Reads four bytes, lowest first, as zip fields are stored. Each byte is widened to 32 bits
    // before shifting; otherwise it would be promoted to int, and a high byte shifted by 24 could
    // reach the sign bit.
    const auto u32 = [&damaged](std::size_t at) {
        return std::uint32_t{damaged[at]} | std::uint32_t{damaged[at + 1]} << 8 | std::uint32_t{damaged[at + 2]} << 16 |
               std::uint32_t{damaged[at + 3]} << 24;
    };
    // The end record is the last 22 bytes and holds the directory's offset at its byte 16, which
    // is 6 bytes before the end of the file. This is right only for an archive without a comment.
    const std::size_t directory = u32(damaged.size() - 6);
    // Byte 20 of a central directory header is the compressed size. It grows by the length of
    // everything from the directory on: with a directory at 635 in a file of 708 bytes, a size of
    // 600 would become 600 + 73 = 673.
    const std::uint32_t size = u32(directory + 20) + static_cast<std::uint32_t>(damaged.size() - directory);
    // Writes the new size back, lowest byte first: byte i is the value shifted right by 8 * i.
    for (int i = 0; i < 4; ++i) damaged[directory + 20 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    // The damage must get past opening. If it did not, the exception below would come from the
    // open step and say nothing about writing.
    ASSERT_NO_THROW(ZipUtils::Create(damaged, nullptr)) << "the damaged archive opens";

    try {
        const Bytes edited = ZipUtils::Create(damaged, [](ZipArchive* zip) { ZipUtils::Add(zip, "b.txt", "B"); });
        FAIL() << "an archive that does not open again was returned: " << edited.size() << " bytes";
    } catch (const VeskException& e) {
        // This prefix differs from the "Cannot open zip data : " of unreadable input, so it tells
        // that the edit was refused when the result was written.
        EXPECT_TRUE(std::string(e.what()).starts_with("Cannot write zip data : ")) << e.what();
    }
}

// The flag shows that the callback gets no chance to work on an archive that could not be opened.
TEST(ZipUtilsCreate, DataThatIsNoArchiveThrowsWithoutRunningTheCallback) {
    bool ran = false;
    try {
        ZipUtils::Create(bytesOf("not a zip file at all, just text"), [&ran](ZipArchive*) { ran = true; });
        FAIL() << "no exception";
    } catch (const VeskException& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open zip data : Not a zip archive");
    }
    EXPECT_FALSE(ran);
}

// The exception stops at Create: the caller still gets an archive, holding what was added before
// the throw, and learns of the failure only from the log.
TEST(ZipUtilsCreate, CallbackFailureIsLoggedAndTheArchiveStillClosed) {
    LogCapture log;
    const Bytes bytes = ZipUtils::Create([](ZipArchive* zip) {
        ZipUtils::Add(zip, "kept.txt", "K");
        throw std::runtime_error("boom");
    });
    EXPECT_EQ(ReadRawZip(bytes), (Entries{{"kept.txt", "K"}}));
    const auto records = log.records();
    const auto error = std::find_if(records.begin(), records.end(),
                                    [](const auto& r) { return r.type == VeskLogType::Error; });
    // A fatal check, since the lines below dereference the iterator and must not do so at the end.
    ASSERT_NE(error, records.end());
    EXPECT_EQ(error->message, "An error occurred while processing the compressed data");
    EXPECT_EQ(error->exceptionMessage, "boom");
}

struct DebugCase {
    const char* name;
    // Selects the Create overload that takes existing bytes, which differs from the other one in
    // its first debug line.
    bool withData;
    std::vector<std::string> lines;
};

void PrintTo(const DebugCase& c, std::ostream* os) { *os << c.name; }

class ZipUtilsCreateDebug : public ::testing::TestWithParam<DebugCase> {};

TEST_P(ZipUtilsCreateDebug, WritesItsDebugLines) {
    DebugLogging debug;
    // Made before the log capture starts, so that the lines of this first Create are not among
    // those compared. Its 22 bytes are the number in the FromBytes case.
    const Bytes empty = ZipUtils::Create(nullptr);
    LogCapture log;
    const auto add = [](ZipArchive* zip) { ZipUtils::Add(zip, "a", "xyz"); };
    GetParam().withData ? ZipUtils::Create(empty, add) : ZipUtils::Create(add);
    EXPECT_EQ(log.messages(VeskLogType::Debug), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZipUtilsCreateDebug,
    ::testing::Values(DebugCase{"NewArchive", false, {"[Zip] Create new zip data", "[Zip] Add entity a 3 bytes", "[Zip] Close zip data"}},
                      DebugCase{"FromBytes", true,
                                {"[Zip] Create zip from byte[], 22 bytes", "[Zip] Add entity a 3 bytes", "[Zip] Close zip data"}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ZipUtilsCreate, WritesNoDebugLineWhileDebugIsDisabled) {
    LogCapture log;
    DebugLogging restore;
    // Must come after the DebugLogging object, which other tests use to get debug lines; in the
    // other order the switch could be undone.
    Log::SetDebugEnabled(false);
    ZipUtils::Create([](ZipArchive* zip) {
        ZipUtils::Add(zip, "a", "xyz");
        ZipUtils::ReadBin(zip, "a");
        ZipUtils::Move(zip, "a", "b");
    });
    // Counts records of every type, so the add, the read and the move must not log errors either.
    EXPECT_EQ(log.Count(), 0);
}

// Replacing removes the old entry and appends the new one: a, b with a new "a" becomes b, a.
// Without the removal the archive would hold two entries of the same name.
TEST(ZipUtilsEntries, AddOverAnEntryLeavesOneEntryWithTheNewContent) {
    // In the same session and over an entry stored before.
    EXPECT_EQ(ReadRawZip(ZipUtils::Create([](ZipArchive* zip) {
                  ZipUtils::Add(zip, "a", "1");
                  ZipUtils::Add(zip, "a", "2");
              })),
              (Entries{{"a", "2"}}));
    EXPECT_EQ(ReadRawZip(ZipUtils::Create(MakeRawZip({{"a", "1"}, {"b", "x"}}),
                                          [](ZipArchive* zip) { ZipUtils::Add(zip, "a", bytesOf("2")); })),
              (Entries{{"b", "x"}, {"a", "2"}}));
}

// Entries can be read in the session that added them, before the archive is closed. The results
// are carried out of the callback and checked afterwards.
TEST(ZipUtilsEntries, ReadsStoredAndNewlyAddedEntries) {
    std::optional<Bytes> stored, added, missing;
    std::optional<std::string> text;
    // Both start with the opposite of the expected value, so a callback that did not run would
    // fail the test.
    bool has = false, hasNot = true;
    // The length is given because the content has a zero byte in the middle; a plain literal would
    // end there and yield one byte.
    ZipUtils::Create(MakeRawZip({{"dir/a.bin", std::string("\x01\x00\x02", 3)}}), [&](ZipArchive* zip) {
        ZipUtils::Add(zip, "new.txt", "fresh");
        stored = ZipUtils::ReadBin(zip, "dir/a.bin");
        added = ZipUtils::ReadBin(zip, "new.txt");
        text = ZipUtils::ReadText(zip, "new.txt");
        missing = ZipUtils::ReadBin(zip, "a.bin"); // full names only
        has = ZipUtils::HasEntry(zip, "dir/a.bin");
        // A directory that exists only as part of another entry's name is not an entry.
        hasNot = ZipUtils::HasEntry(zip, "dir");
    });
    EXPECT_EQ(stored, (Bytes{1, 0, 2}));
    EXPECT_EQ(added, bytesOf("fresh"));
    EXPECT_EQ(text, "fresh");
    EXPECT_EQ(missing, std::nullopt);
    EXPECT_TRUE(has);
    EXPECT_FALSE(hasNot);
}

struct TextCase {
    const char* name;
    std::string bytes;
    std::string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ZipUtilsReadText : public ::testing::TestWithParam<TextCase> {};

// The mark decides how the bytes are decoded and is not part of the result, which is UTF-8.
// Without a mark the bytes are taken as UTF-8.
TEST_P(ZipUtilsReadText, HonoursTheByteOrderMark) {
    std::optional<std::string> text;
    ZipUtils::Create(MakeRawZip({{"t", GetParam().bytes}}), [&text](ZipArchive* zip) { text = ZipUtils::ReadText(zip, "t"); });
    EXPECT_EQ(text, GetParam().text);
}

// The UTF-32 mark FF FE 00 00 starts with the UTF-16 mark FF FE, so the longer one has to be
// tested first. Read as UTF-16, the Utf32Le case would give a zero character, h and another zero
// character. The UTF-16 and UTF-32 inputs give their length because they contain zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipUtilsReadText,
    ::testing::Values(TextCase{"Utf8", "h\xC3\xA9", "h\xC3\xA9"}, TextCase{"Utf8Bom", "\xEF\xBB\xBFh\xC3\xA9", "h\xC3\xA9"},
                      TextCase{"Utf16Le", std::string("\xFF\xFEh\x00\xE9\x00", 6), "h\xC3\xA9"},
                      TextCase{"Utf16Be", std::string("\xFE\xFF\x00h\x00\xE9", 6), "h\xC3\xA9"},
                      TextCase{"Utf32Le", std::string("\xFF\xFE\x00\x00h\x00\x00\x00", 8), "h"},
                      TextCase{"Empty", "", ""}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The bare name is what follows the last slash, so "dir/" gives an empty string. The deleted
// top.txt is left out and the new z.bin is included although the archive is still open; x/ and
// x/y/ have no entries and add nothing.
TEST(ZipUtilsEntries, GetFilesGivesBareNamesAndEmptyOnesForDirectories) {
    std::optional<std::vector<std::string>> files;
    ZipUtils::Create(MakeRawZip({{"dir/", ""}, {"dir/f.txt", "F"}, {"top.txt", "T"}}),
                     [&files](ZipArchive* zip) {
                         ZipUtils::Delete(zip, "top.txt");
                         ZipUtils::Add(zip, "x/y/z.bin", "Z");
                         files = ZipUtils::GetFiles(zip);
                     });
    EXPECT_EQ(files, (std::vector<std::string>{"", "f.txt", "z.bin"}));
}

struct MoveCase {
    const char* name;
    std::vector<Testing::RawEntry> before;
    std::string src, dst;
    // Expected entries in archive order, including the "added" entry that the test puts in before
    // each move.
    Entries after;
    std::vector<std::string> errors;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class ZipUtilsMove : public ::testing::TestWithParam<MoveCase> {};

// A move appends a copy under the new name and deletes the source, so the moved entry ends up
// last. Adding "added" first makes that visible and provides a source that is not yet stored.
TEST_P(ZipUtilsMove, RenamesByCopying) {
    const MoveCase& c = GetParam();
    LogCapture log;
    const Bytes bytes = ZipUtils::Create(MakeRawZip(c.before), [&c](ZipArchive* zip) {
        ZipUtils::Add(zip, "added", "N");
        ZipUtils::Move(zip, c.src, c.dst);
    });
    EXPECT_EQ(ReadRawZip(bytes), c.after);
    EXPECT_EQ(log.messages(VeskLogType::Error), c.errors);
}

// The letters repeat every 26 characters, so a block lost or doubled while copying in pieces
// changes the text unless its length is a multiple of 26.
const std::string kBig = [] {
    std::string s;
    for (int i = 0; i < 30000; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}();

// For OntoExistingName, a, b, added becomes added, b: the old b is removed and a's content is
// appended as b. A missing source logs an error but the target is gone all the same. Moving an
// entry onto itself must change nothing, not even the order, since removing the target first would
// lose the content.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipUtilsMove,
    ::testing::Values(
        MoveCase{"ToNewName", {{"a", "A"}, {"b", "B"}}, "a", "c", {{"b", "B"}, {"added", "N"}, {"c", "A"}}, {}},
        MoveCase{"OntoExistingName", {{"a", "A"}, {"b", "B"}}, "a", "b", {{"added", "N"}, {"b", "A"}}, {}},
        MoveCase{"MissingSourceStillRemovesTarget",
                 {{"b", "B"}},
                 "x",
                 "b",
                 {{"added", "N"}},
                 {"Cannot find filename in zip data : x"}},
        MoveCase{"OntoItselfKeepsTheEntry", {{"a", "A"}}, "a", "a", {{"a", "A"}, {"added", "N"}}, {}},
        MoveCase{"EntryAddedInThisSession", {}, "added", "moved", {{"moved", "N"}}, {}},
        MoveCase{"ContentLongerThanTheCopyBuffer", {{"big", kBig}}, "big", "big2", {{"added", "N"}, {"big2", kBig}}, {}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ZipUtilsEntries, MoveAndDeleteWriteTheirDebugLines) {
    DebugLogging debug;
    LogCapture log;
    ZipUtils::Create(MakeRawZip({{"a", "A"}, {"b", "B"}}), [](ZipArchive* zip) {
        ZipUtils::Move(zip, "a", "c");
        ZipUtils::Delete(zip, "b");
        ZipUtils::Delete(zip, "missing");
    });
    const auto lines = log.messages(VeskLogType::Debug);
    // Create's own opening and closing lines are cut off below; with fewer than two lines that
    // range would be invalid.
    ASSERT_GE(lines.size(), 2u);
    // Deleting "missing" leaves no line, and neither does the removal of a target "c" that does
    // not exist.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1),
              (std::vector<std::string>{"[Zip] Copy entity a to c", "[Zip] Delete entity a", "[Zip] Delete entity b"}));
}

// The calls without an archive have to return quietly; those made before the log capture are not
// covered by the error count at the end.
TEST(ZipUtilsEntries, NullArchiveAndEmptyNamesDoNothing) {
    EXPECT_FALSE(ZipUtils::HasEntry(nullptr, "a"));
    EXPECT_EQ(ZipUtils::ReadBin(nullptr, "a"), std::nullopt);
    EXPECT_EQ(ZipUtils::ReadText(nullptr, "a"), std::nullopt);
    EXPECT_EQ(ZipUtils::GetFiles(nullptr), std::nullopt);
    ZipUtils::Add(nullptr, "a", "A");
    ZipUtils::AddFile(nullptr, "a", "f");
    ZipUtils::AddDir(nullptr, "d", "");
    ZipUtils::Delete(nullptr, "a");
    ZipUtils::Move(nullptr, "a", "b");

    LogCapture log;
    bool has = true;
    // Starts with a value, as has starts with true, so the expected results must come from the
    // calls themselves.
    std::optional<Bytes> bin = Bytes{};
    const Bytes bytes = ZipUtils::Create(MakeRawZip({{"a", "A"}}), [&](ZipArchive* zip) {
        has = ZipUtils::HasEntry(zip, "");
        bin = ZipUtils::ReadBin(zip, "");
        ZipUtils::Add(zip, "", "X");
        // The cast selects the overload for C strings; null content adds no entry.
        ZipUtils::Add(zip, "n", static_cast<const char*>(nullptr));
        // An empty entry name ends the call without an error about the file.
        ZipUtils::AddFile(zip, "", "whatever");
        ZipUtils::Delete(zip, "");
        // Unlike a source that is named but missing, an empty source must not remove the target.
        ZipUtils::Move(zip, "", "a");
        ZipUtils::Move(zip, "a", "");
    });
    EXPECT_FALSE(has);
    EXPECT_EQ(bin, std::nullopt);
    EXPECT_EQ(ReadRawZip(bytes), (Entries{{"a", "A"}}));
    EXPECT_EQ(log.Count(VeskLogType::Error), 0);
}

// Archives in files and entries from files.
class ZipUtilsFiles : public Testing::IOTestDir {};

// The first call has to create sub/dir as well as the file. The second opens that file again and
// replaces "one", which therefore ends up behind "two".
TEST_F(ZipUtilsFiles, CreatesTheFileAndItsDirectoryThenUpdatesIt) {
    DebugLogging debug;
    LogCapture log;
    ZipUtils::Create("sub/dir/a.zip", [](ZipArchive* zip) { ZipUtils::Add(zip, "one", "1"); });
    ZipUtils::Create("sub/dir/a.zip", [](ZipArchive* zip) {
        ZipUtils::Add(zip, "two", "2");
        ZipUtils::Add(zip, "one", "uno");
    });
    EXPECT_EQ(ReadRawZip(bytesOf(content("sub/dir/a.zip"))), (Entries{{"two", "2"}, {"one", "uno"}}));
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Zip] Open zip file : sub/dir/a.zip"));
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Zip] Close zip file : sub/dir/a.zip"));
}

// Removing the last entry must leave an empty archive of 22 bytes and not delete the file. A file
// of zero length is treated as a new archive, whereas other content that is not a zip throws.
TEST_F(ZipUtilsFiles, AnArchiveLeftWithoutEntriesIsStillAValidFile) {
    ZipUtils::Create("new.zip", nullptr);
    EXPECT_EQ(content("new.zip").size(), 22u);
    const Bytes full = MakeRawZip({{"a", "A"}});
    put("full.zip", std::string(full.begin(), full.end()));
    ZipUtils::Create("full.zip", [](ZipArchive* zip) { ZipUtils::Delete(zip, "a"); });
    EXPECT_TRUE(ReadRawZip(bytesOf(content("full.zip"))).empty());
    put("zero.zip", "");
    ZipUtils::Create("zero.zip", nullptr);
    EXPECT_EQ(content("zero.zip").size(), 22u);
}

// As with data in memory, the exception does not reach the caller and the entry added before it is
// written; here the message also names the file.
TEST_F(ZipUtilsFiles, CallbackFailureIsLoggedWithTheFileNameAndTheChangesWritten) {
    LogCapture log;
    ZipUtils::Create("a.zip", [](ZipArchive* zip) {
        ZipUtils::Add(zip, "kept", "K");
        throw std::runtime_error("boom");
    });
    EXPECT_EQ(ReadRawZip(bytesOf(content("a.zip"))), (Entries{{"kept", "K"}}));
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "An error occurred while processing the compressed file : a.zip"));
}

TEST_F(ZipUtilsFiles, AFileThatIsNoArchiveThrowsAndStaysAsItWas) {
    put("text.zip", "plain text");
    EXPECT_THROW(ZipUtils::Create("text.zip", [](ZipArchive* zip) { ZipUtils::Add(zip, "a", "A"); }), VeskException);
    EXPECT_EQ(content("text.zip"), "plain text");
}

// The entry moves to the end when it is replaced. A missing source file is logged, adds no entry
// "m" and does not stop the callback.
TEST_F(ZipUtilsFiles, AddFileStoresTheFileAndReplacesTheEntry) {
    DebugLogging debug;
    put("f.txt", "file content");
    LogCapture log;
    const Bytes bytes = ZipUtils::Create(MakeRawZip({{"e", "old"}, {"x", "X"}}), [](ZipArchive* zip) {
        ZipUtils::AddFile(zip, "e", "f.txt");
        ZipUtils::AddFile(zip, "m", "missing.txt");
    });
    EXPECT_EQ(ReadRawZip(bytes), (Entries{{"x", "X"}, {"e", "file content"}}));
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Zip] Add entity e from f.txt"));
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Cannot find filename : missing.txt"}));
}

struct DirCase {
    const char* name;
    std::string dir; ///< "{root}" stands for the test directory's absolute name
    std::string prefix;
    Entries entries;
};

void PrintTo(const DirCase& c, std::ostream* os) { *os << c.name; }

class ZipUtilsAddDir : public Testing::IOTestDir, public ::testing::WithParamInterface<DirCase> {};

// The seeded entry has the name that a.txt gets under the prefix, so it shows whether an entry is
// replaced. The comparison is ordered: a.txt must be added before the file in the subfolder.
// Folders get no entries of their own.
TEST_P(ZipUtilsAddDir, StoresEveryFileUnderPrefixAndRelativePath) {
    put("assets/a.txt", "A");
    put("assets/sub/deeper/b.txt", "B");
    std::string dir = GetParam().dir;
    if (dir.starts_with("{root}")) dir.replace(0, 6, root.string());
    const Bytes bytes = ZipUtils::Create(MakeRawZip({{GetParam().prefix + "a.txt", "old"}}),
                                         [&dir](ZipArchive* zip) { ZipUtils::AddDir(zip, dir, GetParam().prefix); });
    EXPECT_EQ(ReadRawZip(bytes), GetParam().entries);
}

// The prefix is joined as plain text, so "p_" gives p_a.txt and a slash has to be part of the
// prefix. In the Subfolder case names start below sub, which gives s/deeper/b.txt; nothing there
// is called a.txt, so the old s/a.txt stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipUtilsAddDir,
    ::testing::Values(DirCase{"WithPrefix", "assets", "res/", {{"res/a.txt", "A"}, {"res/sub/deeper/b.txt", "B"}}},
                      DirCase{"WithoutPrefix", "assets", "", {{"a.txt", "A"}, {"sub/deeper/b.txt", "B"}}},
                      DirCase{"DirWithSeparator", "assets/", "p_", {{"p_a.txt", "A"}, {"p_sub/deeper/b.txt", "B"}}},
                      // Entry names are relative to the normalised folder, never "../assets/...".
                      DirCase{"DotFirst", "./assets", "p/", {{"p/a.txt", "A"}, {"p/sub/deeper/b.txt", "B"}}},
                      DirCase{"AbsoluteWithDot", "{root}/./assets", "", {{"a.txt", "A"}, {"sub/deeper/b.txt", "B"}}},
                      DirCase{"UpAndBack", "assets/sub/../../assets/./", "", {{"a.txt", "A"}, {"sub/deeper/b.txt", "B"}}},
                      DirCase{"Subfolder", "./assets//sub", "s/", {{"s/a.txt", "old"}, {"s/deeper/b.txt", "B"}}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ZipUtilsFiles, AddDirOfAMissingDirectoryLogsAndChangesNothing) {
    LogCapture log;
    const Bytes bytes = ZipUtils::Create(MakeRawZip({{"a", "A"}}), [](ZipArchive* zip) { ZipUtils::AddDir(zip, "nodir", "x/"); });
    EXPECT_EQ(ReadRawZip(bytes), (Entries{{"a", "A"}}));
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Cannot find dir : nodir"}));
}

} // namespace
} // namespace Tech::Vesk::Utils
