/*
 * Drives the save command on archives in a temporary directory and compares exit codes, exact
 * output and the files on disk. Archives are mostly prepared with ArchiveUtils and PersistUtils
 * rather than with the command, and several results are read back through them, so the command is
 * checked against the framework's own format. A table of failure cases shares one test that also
 * demands an unchanged directory tree. The remaining tests follow successful listing, reading,
 * conversion, creation and editing, plus conversions that fail partway.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CommandList.h"
#include "apps/CommandRun.h"
#include "lite/persist/ArchiveUtils.h"
#include "lite/persist/PersistUtils.h"

namespace Tech::Vesk::Cli {
namespace {

namespace fs = std::filesystem;
using Utils::ArchiveUtils;
using Utils::PersistUtils;

// The ucid that makeEncrypted() uses, and so the source of the key for its data files.
const std::string ucidA = "aabbccdd-eeff-0011-2233-445566778899";
// A valid GUID that differs from ucidA. It serves as the ucid that does not open the archive and
// as the target when an archive is encoded again.
const std::string ucidB = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

using Testing::Result;

// Each test gets its own root directory, with the archive as one entry in it, so outputs and input
// files can lie next to the archive without becoming part of it.
class SaveCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vesk-save-cli-XXXXXX").string();
        // mkdtemp replaces the six X characters in place and creates the directory, so it needs
        // the writable buffer of pattern, which holds the real name only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Only the path is set here. The directory does not exist yet, which lets the init tests
        // start from nothing.
        archive = (root / "archive").string();
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, so clean-up cannot
        // turn a finished test into a failure.
        fs::remove_all(root, ec);
    }

    Result run(std::vector<std::string> args) { return Testing::RunCommand(RunSaveCommand, args); }

    // Writes raw bytes past the archive's encoding, which is how tests plant damaged or plain
    // files. The temporary stream closes at the end of its statement, so a command run next sees
    // the whole content.
    void put(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, so a check for an expected empty
    // value would not notice that the file is missing.
    std::string read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Every file under `dir` with its bytes.
    std::map<std::string, std::string> snapshot(const std::string& dir) const {
        // Keys are paths relative to dir, so two trees can be compared wherever they lie.
        // Directories are not recorded; an empty one left behind does not show up in a comparison.
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = read(e.path().string());
        return files;
    }

    // An archive encrypted under ucidA with two data files.
    void makeEncrypted() {
        ArchiveUtils::InitArchivePath(archive, 2, ucidA, true);
        // The key must come from the same ucid the archive was set up with, otherwise the commands
        // could not decode these files.
        const auto key = ArchiveUtils::GuidToKey(ucidA);
        PersistUtils::WriteDataFile(archive, "profile", "{\"level\":5}", key);
        fs::create_directories(fs::path(archive) / "sub");
        // The data file is written as "items" within the folder archive/sub, not as "sub/items"
        // within the archive. The command has to split a nested name in the same way to read it
        // back.
        PersistUtils::WriteDataFile(archive + "/sub", "items", "sword", key);
    }

    fs::path root;
    std::string archive;
};

TEST_F(SaveCommand, ListShowsTheBookkeepingAndEveryName) {
    makeEncrypted();
    // Two bytes are too short to be an encoded value. The listing marks the file as damaged, still
    // shows the others and still returns 0.
    put(archive + "/broken", "xy");
    // A name of this temporary form must not appear in the listing, neither as a value nor as
    // damaged.
    put(archive + "/.profile.77.1.tmp", "left over");
    const Result r = run({"list", archive});
    EXPECT_EQ(r.code, 0) << r.err;
    // The bookkeeping comes first on lines with "#", then the names in sorted order. check_code is
    // not shown as a name; the archive's state appears as "encrypted: yes".
    EXPECT_EQ(r.out, "# archive_ver: 2\n# ucid: " + ucidA +
                         "\n# encrypted: yes\nbroken  [damaged: does not decode]\nprofile\nsub/items\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(SaveCommand, ListOfAPlainArchive) {
    ArchiveUtils::InitArchivePath(archive, 1, ucidA, false);
    // An unencrypted archive holds its values as plain bytes, so a raw write is already a valid
    // data file and is not reported as damaged.
    put(archive + "/profile", "plain");
    const Result r = run({"list", archive});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "# archive_ver: 1\n# ucid: " + ucidA + "\n# encrypted: no\nprofile\n");
}

TEST_F(SaveCommand, GetPrintsOneDecodedValue) {
    makeEncrypted();
    const auto before = snapshot(archive);
    EXPECT_EQ(run({"get", archive, "profile"}).out, "{\"level\":5}\n");
    EXPECT_EQ(run({"get", archive, "sub/items"}).out, "sword\n");
    // Reading a bookkeeping file is allowed, whereas set and delete refuse such names in the
    // failure table.
    EXPECT_EQ(run({"get", archive, "ucid"}).out, ucidA + "\n");
    EXPECT_EQ(snapshot(archive), before);
}

// One row of the failure table. The placeholders are needed because the table is built before any
// test has its temporary directory.
struct FailureCase {
    // Identifies the row in GoogleTest's output through PrintTo; the suite has no name generator,
    // so the test names themselves carry just an index.
    const char* label;
    std::vector<std::string> args; // "@" stands for the archive, "#" for the test directory
    int code;
    std::string err;               // "@" and "#" as above
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class SaveCommandFailure : public SaveCommand, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Puts the real paths in place of the marks. With a root of /tmp/r, "#/none" becomes
    // "/tmp/r/none" and "@/broken" becomes "/tmp/r/archive/broken". The search goes on behind the
    // inserted value, so a path that itself contains the mark cannot make the loop endless.
    std::string fill(std::string text) const {
        for (auto [mark, value] : {std::pair{'@', archive}, std::pair{'#', root.string()}})
            for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
                text.replace(at, 1, value);
        return text;
    }
};

TEST_P(SaveCommandFailure, SaysWhyAndChangesNothing) {
    makeEncrypted();
    put(archive + "/broken", "xy");
    // Stands outside the archive: it makes "#/full" a non-empty output directory and is the target
    // that the names with "../" try to reach.
    put(root.string() + "/full/keep", "x");
    // The snapshot covers the whole root, so files left in a rejected output directory are caught
    // as well as changes in the archive.
    const auto before = snapshot(root.string());
    std::vector<std::string> args;
    for (const std::string& a : GetParam().args) args.push_back(fill(a));
    const Result r = run(args);
    EXPECT_EQ(r.code, GetParam().code);
    // Argument errors are followed by a blank line and the usage text, which is cut off here. When
    // there is no usage text, find returns npos and the whole output is kept, which is why the
    // messages with code 1 end in a newline and those with code 2 do not.
    EXPECT_EQ(r.err.substr(0, r.err.find("\n\nusage:")), fill(GetParam().err));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(snapshot(root.string()), before);
}

// Rows with code 2 are rejected for their arguments, rows with code 1 for what the archive, the
// files or the text turn out to be. The same bad ucid can fall on either side: "player-1" gives 2
// for decode, which checks for a GUID first, but 1 for list, which fails when making the key.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCommandFailure,
    ::testing::Values(
        FailureCase{"no_action", {}, 2, "save: no action given"},
        FailureCase{"unknown_action", {"show", "@"}, 2, "save: unknown action 'show'"},
        FailureCase{"unknown_option", {"list", "@", "--force"}, 2, "save: unknown option --force"},
        FailureCase{"option_without_value", {"list", "@", "--ucid"}, 2, "save: --ucid needs a value"},
        FailureCase{"missing_archive", {"list", "#/none"}, 1, "save: no archive directory at #/none\n"},
        FailureCase{"wrong_ucid", {"list", "@", "--ucid", ucidB}, 1,
                    "save: the ucid '" + ucidB + "' does not open this archive (check code mismatch)\n"},
        FailureCase{"missing_name", {"get", "@", "nothing"}, 1, "save: no data file 'nothing' in @\n"},
        FailureCase{"escaping_name", {"get", "@", "../full/keep"}, 2,
                    "save: the name must be a path inside the archive: ../full/keep"},
        FailureCase{"damaged_value", {"get", "@", "broken"}, 1,
                    "save: error: Bad data size 2 : @/broken\n"
                    "save: 'broken' does not decode (damaged, or written under another name or key)\n"},
        FailureCase{"decode_without_target", {"decode", "@"}, 2,
                    "save: decode needs exactly one of --out DIR and --in-place"},
        FailureCase{"decode_two_targets", {"decode", "@", "--in-place", "--out", "#/out"}, 2,
                    "save: decode needs exactly one of --out DIR and --in-place"},
        FailureCase{"decode_into_full_dir", {"decode", "@", "--out", "#/full"}, 1,
                    "save: the output directory #/full exists and is not empty\n"},
        FailureCase{"decode_into_archive", {"decode", "@", "--out", "@/plain"}, 1,
                    "save: the output directory must not lie inside the archive\n"},
        FailureCase{"encode_bad_ucid", {"encode", "@", "--ucid", "player-1", "--out", "#/out"}, 2,
                    "save: --ucid is not a GUID: player-1"},
        FailureCase{"unparsable_stored_ucid", {"list", "@", "--ucid", "player-1"}, 1,
                    "save: cannot make a key from the ucid 'player-1'\n"},
        FailureCase{"decode_bad_ucid", {"decode", "@", "--ucid", "player-1", "--out", "#/out"}, 2,
                    "save: --ucid is not a GUID: player-1"},
        FailureCase{"init_existing_archive", {"init", "@"}, 1,
                    "save: @ exists and is not empty; init makes new archives only\n"},
        FailureCase{"init_bad_ucid", {"init", "#/new", "--ucid", "player-1"}, 2,
                    "save: --ucid is not a GUID: player-1"},
        FailureCase{"init_bad_version", {"init", "#/new", "--archive-ver", "2x"}, 2,
                    "save: --archive-ver needs a whole number: 2x"},
        FailureCase{"set_without_text", {"set", "@", "profile"}, 2,
                    "save: set needs an archive, a name and either a text or --file F"},
        FailureCase{"set_text_and_file", {"set", "@", "profile", "x", "--file", "#/full/keep"}, 2,
                    "save: set needs an archive, a name and either a text or --file F"},
        FailureCase{"set_bookkeeping", {"set", "@", "ucid", ucidB}, 2,
                    "save: ucid is a bookkeeping file of the archive, not a value"},
        FailureCase{"set_escaping_name", {"set", "@", "../full/keep", "x"}, 2,
                    "save: the name must be a path inside the archive: ../full/keep"},
        FailureCase{"set_backslash_name", {"set", "@", "sub\\..\\x", "x"}, 2,
                    "save: the name must be a path inside the archive: sub\\..\\x"},
        FailureCase{"set_temporary_name", {"set", "@", ".profile.12.3.tmp", "x"}, 2,
                    "save: .profile.12.3.tmp has the form of a temporary file, which the game never loads"},
        FailureCase{"set_not_utf8", {"set", "@", "profile", "a\xFF"}, 1, "save: the text is not UTF-8 text\n"},
        FailureCase{"set_missing_file", {"set", "@", "profile", "--file", "#/none"}, 1, "save: no file #/none\n"},
        FailureCase{"set_wrong_ucid", {"set", "@", "profile", "x", "--ucid", ucidB}, 1,
                    "save: the ucid '" + ucidB + "' does not open this archive (check code mismatch)\n"},
        FailureCase{"delete_missing", {"delete", "@", "nothing"}, 1, "save: no data file 'nothing' in @\n"},
        FailureCase{"delete_bookkeeping", {"delete", "@", "check_code"}, 2,
                    "save: check_code is a bookkeeping file of the archive, not a value"}));

TEST_F(SaveCommand, DecodeWritesPlainTextsIntoANewDirectory) {
    makeEncrypted();
    const auto before = snapshot(archive);
    const std::string out = (root / "plain").string();
    const Result r = run({"decode", archive, "--out", out});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "decoded " + archive + " into " + out + "\n");
    // The result has the same names and plain contents but no check_code, since nothing in it is
    // encrypted any more.
    EXPECT_EQ(snapshot(out), (std::map<std::string, std::string>{{"archive_ver", "2"},
                                                                 {"profile", "{\"level\":5}"},
                                                                 {"sub/items", "sword"},
                                                                 {"ucid", ucidA}}));
    EXPECT_EQ(snapshot(archive), before);
}

// Takes one archive through both conversions: first to a new directory under another ucid, then
// back to plain files within that directory.
TEST_F(SaveCommand, EncodeUnderAnotherUcidThenDecodeInPlace) {
    makeEncrypted();
    const std::string out = (root / "moved").string();
    ASSERT_EQ(run({"encode", archive, "--ucid", ucidB, "--out", out}).code, 0);
    EXPECT_EQ(read(out + "/ucid"), ucidB);
    // No ucid is passed, so this works only if the stored ucid and the new encryption agree. The
    // next call shows that the former ucid no longer opens the copy.
    EXPECT_EQ(run({"get", out, "profile"}).out, "{\"level\":5}\n");
    EXPECT_EQ(run({"get", out, "profile", "--ucid", ucidA}).code, 1);
    EXPECT_EQ(run({"get", archive, "profile"}).out, "{\"level\":5}\n");

    const Result r = run({"decode", out, "--in-place"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "decoded " + out + "\n");
    // With the check code gone the directory is a plain archive, and its values can be read as raw
    // bytes.
    EXPECT_FALSE(fs::exists(out + "/check_code"));
    EXPECT_EQ(read(out + "/sub/items"), "sword");
}

TEST_F(SaveCommand, AFailedConversionRemovesItsOutputDirectory) {
    makeEncrypted();
    // Replacing the file breaks the link between ucid and check code, so the conversion fails
    // although each file is intact.
    put(archive + "/ucid", ucidB); // no longer matches the check code
    const std::string out = (root / "out").string();
    const Result r = run({"decode", archive, "--out", out});
    EXPECT_EQ(r.code, 1);
    // Removing the directory matters for a retry as well, because decode refuses an output
    // directory that is not empty.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(r.err.find("save: error: Check code test fail : " + ucidB + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("save: decode failed; the output directory was removed\n"), std::string::npos) << r.err;
}

// A support engineer's repair of an archive whose ucid file was lost.
TEST_F(SaveCommand, DecodeWithUcidOpensAnArchiveWithoutItsUcidFile) {
    makeEncrypted();
    fs::remove(archive + "/ucid");
    const std::string out = (root / "plain").string();
    // The stored ucid is the default source of the key, so without it decode fails. The next call
    // reuses the same output path, which the failed run must therefore leave free.
    EXPECT_EQ(run({"decode", archive, "--out", out}).code, 1);
    const Result r = run({"decode", archive, "--ucid", ucidA, "--out", out});
    EXPECT_EQ(r.code, 0) << r.err;
    // The ucid given as an option opens the archive but is not added to the output, so the result
    // has no ucid entry.
    EXPECT_EQ(snapshot(out), (std::map<std::string, std::string>{
                                 {"archive_ver", "2"}, {"profile", "{\"level\":5}"}, {"sub/items", "sword"}}));
}

TEST_F(SaveCommand, InitCreatesAnArchiveThatTheFrameworkOpens) {
    const Result r = run({"init", archive, "--ucid", ucidB, "--archive-ver", "4"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "created " + archive + ": ucid " + ucidB + ", encrypted, archive_ver 4\n");
    EXPECT_EQ(read(archive + "/archive_ver"), "4");
    EXPECT_EQ(read(archive + "/ucid"), ucidB);
    const std::string checkCode = read(archive + "/check_code");
    std::vector<std::uint8_t> code(checkCode.begin(), checkCode.end());
    // The code is tested with the framework's own function and a key made from ucidB, independent
    // of how the command itself opens archives.
    EXPECT_TRUE(ArchiveUtils::TestCheckCode(code, ArchiveUtils::GuidToKey(ucidB)));
}

TEST_F(SaveCommand, InitWithoutUcidMakesANewOneAndPlainMakesNoCheckCode) {
    const Result first = run({"init", archive});
    const Result second = run({"init", (root / "other").string(), "--plain"});
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    const std::string ucid = read(archive + "/ucid");
    // The generated ucid must be a form that GuidToKey accepts, since an encrypted archive would
    // otherwise have no usable key.
    EXPECT_TRUE(ArchiveUtils::GuidToKey(ucid).has_value()) << ucid;
    EXPECT_NE(ucid, read((root / "other" / "ucid").string()));
    // Without --archive-ver the version is 1.
    EXPECT_EQ(first.out, "created " + archive + ": ucid " + ucid + ", encrypted, archive_ver 1\n");
    EXPECT_TRUE(fs::exists(archive + "/check_code"));
    EXPECT_FALSE(fs::exists(root / "other" / "check_code"));
}

// Values are written as the game writes them: the game's reader gets them back.
TEST_F(SaveCommand, SetStoresAValueTheGameReadsAndDeleteRemovesIt) {
    makeEncrypted();
    const auto key = ArchiveUtils::GuidToKey(ucidA);
    const std::string valueFile = (root / "value.json").string();
    // The file starts with a UTF-8 byte order mark and ends with a newline. Both must survive,
    // because set stores the file's bytes without trimming them.
    put(valueFile, "\xEF\xBB\xBF{\"gold\":7}\n");
    EXPECT_EQ(run({"set", archive, "profile", "{\"level\":6}"}).out, "set profile in " + archive + "\n");
    // Neither bag nor bag/new exists yet, so set has to create the folders on the way.
    EXPECT_EQ(run({"set", archive, "bag/new/items", "--file", valueFile}).code, 0);
    // Read through PersistUtils instead of the get action, so an error shared by set and get could
    // not hide.
    EXPECT_EQ(PersistUtils::ReadDataFile(archive, "profile", key), "{\"level\":6}");
    EXPECT_EQ(PersistUtils::ReadDataFile(archive + "/bag/new", "items", key), "\xEF\xBB\xBF{\"gold\":7}\n");

    const Result r = run({"delete", archive, "sub/items"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "deleted sub/items from " + archive + "\n");
    EXPECT_FALSE(fs::exists(archive + "/sub/items"));
    EXPECT_EQ(run({"list", archive}).out,
              "# archive_ver: 2\n# ucid: " + ucidA + "\n# encrypted: yes\nbag/new/items\nprofile\n");
}

TEST_F(SaveCommand, SetInAPlainArchiveWritesThePlainText) {
    ArchiveUtils::InitArchivePath(archive, 1, ucidA, false);
    EXPECT_EQ(run({"set", archive, "profile", "plain text"}).code, 0);
    // The raw bytes equal the argument, so set also adds no newline of its own.
    EXPECT_EQ(read(archive + "/profile"), "plain text");
}

TEST_F(SaveCommand, HelpGoesToStandardOutput) {
    const Result r = run({"--help"});
    EXPECT_EQ(r.code, 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the help text free to change.
    EXPECT_EQ(r.out.rfind("usage: vesk save <action> <archive> [options]\n", 0), 0u);
    EXPECT_EQ(r.err, "");
}

} // namespace
} // namespace Tech::Vesk::Cli
