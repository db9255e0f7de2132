/*
 * Exercises ArchiveUtils, which converts a save directory between plain files and files keyed by a
 * ucid, along with the two steps beneath it: turning a ucid into a 16-byte key, and making and
 * testing a check code. A check_code file marks an archive as encrypted, and the ucid file
 * supplies the key when the caller gives none. Most archive tests lay out a tree, take a snapshot
 * of its bytes, convert it, and then compare the tree and the error log. Refused conversions must
 * leave the snapshot as it was, and an encode followed by a decode must bring it back.
 */
#include "lite/persist/ArchiveUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/persist/PersistTestSupport.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/persist/PersistUtils.h"

namespace Tech::Vesk::Utils {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Logger::VeskLogType;
using Testing::LogCapture;

const std::string ucidA = "aabbccdd-eeff-0011-2233-445566778899";
// Upper case and braces are there on purpose for the tests that read the ucid file back: the text
// must be stored as given, not in a normalised form.
const std::string ucidB = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
// The first three groups of ucidA are stored with their bytes reversed and the rest in reading
// order: aabbccdd becomes dd cc bb aa, eeff becomes ff ee, 0011 becomes 11 00, and 2233 onwards
// stays as written. Changing this order would make existing archives unreadable.
const Bytes keyA{0xdd, 0xcc, 0xbb, 0xaa, 0xff, 0xee, 0x11, 0x00, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};

class GuidKey : public Testing::PersistTest, public ::testing::WithParamInterface<std::string> {};

// Letter case, dashes, brackets and surrounding white space must not affect the key, as archives
// keyed under one spelling have to open under another.
TEST_P(GuidKey, EveryAcceptedFormGivesTheSameBytes) {
    LogCapture capture;
    EXPECT_EQ(ArchiveUtils::GuidToKey(GetParam()), keyA);
    EXPECT_EQ(capture.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, GuidKey,
                         ::testing::Values("aabbccdd-eeff-0011-2233-445566778899",
                                           "AABBCCDD-EEFF-0011-2233-445566778899",
                                           "{aabbccdd-eeff-0011-2233-445566778899}",
                                           "(AaBbCcDd-eeff-0011-2233-445566778899)",
                                           "aabbccddeeff00112233445566778899",
                                           " \t{aabbccdd-eeff-0011-2233-445566778899}\n"));

class GuidKeyRefused : public Testing::PersistTest, public ::testing::WithParamInterface<std::string> {};

// A malformed ucid gives no key and exactly one log record, which quotes the text as it came in
// and carries the exception.
TEST_P(GuidKeyRefused, LogsTheParseError) {
    LogCapture capture;
    EXPECT_EQ(ArchiveUtils::GuidToKey(GetParam()), std::nullopt);
    const auto records = capture.records();
    // Has to be an ASSERT, since the lines below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "Parse ucid to guid error. ucid=" + GetParam() +
                                      ", error=not a GUID: expected 32 hex digits, plain or as 8-4-4-4-12, "
                                      "optionally in braces or parentheses");
    EXPECT_NE(records[0].exception, nullptr);
}

// In order: no GUID at all, 31 digits, a letter that is no hex digit, 32 digits with the first
// dash one place too late, a brace closed by a parenthesis, and a dash left over at the end.
INSTANTIATE_TEST_SUITE_P(Texts, GuidKeyRefused,
                         ::testing::Values("player-1", "aabbccdd-eeff-0011-2233-44556677889",
                                           "aabbccdd-eeff-0011-2233-44556677889g",
                                           "aabbccdde-eff-0011-2233-445566778899",
                                           "{aabbccdd-eeff-0011-2233-445566778899)",
                                           "aabbccdd-eeff-0011-2233-445566778899-"));

class ArchiveKey : public Testing::PersistTest {};

// An empty ucid counts as having none, so unlike a malformed one it is not logged.
TEST_F(ArchiveKey, EmptyUcidHasNoKeyAndNoError) {
    LogCapture capture;
    EXPECT_EQ(ArchiveUtils::GuidToKey(""), std::nullopt);
    EXPECT_EQ(capture.Count(), 0);
}

class ArchiveCheckCode : public Testing::PersistTest {};

// The key is 16 bytes and the text 64, so the key is applied four times over; byte 17 of the text,
// for instance, meets byte 1 of the key. Without a key there is no code.
TEST_F(ArchiveCheckCode, IsTheCheckTextXoredWithTheKey) {
    const Bytes code = *ArchiveUtils::EncryptCheckCode(keyA);
    ASSERT_EQ(code.size(), 64u);
    ASSERT_EQ(ArchiveUtils::CHECK_CODE_STR.size(), 64u);
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_EQ(code[i], static_cast<std::uint8_t>(ArchiveUtils::CHECK_CODE_STR[i]) ^ keyA[i % 16]) << i;
    EXPECT_EQ(ArchiveUtils::EncryptCheckCode(std::nullopt), std::nullopt);
}

// TestCheckCode overwrites its argument with the unscrambled text, so a buffer is good for one
// test only and has to be loaded again for the next. A missing code or a missing key is a plain
// false.
TEST_F(ArchiveCheckCode, TestUnscramblesInPlace) {
    Bytes code = *ArchiveUtils::EncryptCheckCode(keyA);
    EXPECT_TRUE(ArchiveUtils::TestCheckCode(code, keyA));
    EXPECT_EQ(std::string(code.begin(), code.end()), ArchiveUtils::CHECK_CODE_STR);
    std::optional<Bytes> none;
    EXPECT_FALSE(ArchiveUtils::TestCheckCode(none, keyA));
    EXPECT_FALSE(ArchiveUtils::TestCheckCode(code, std::nullopt));
}

// Scrambling with one key and unscrambling with another leaves the text XORed with the difference
// of the two. Here that difference is 0x01 in key byte 0, so four characters change and the rest
// stay readable.
TEST_F(ArchiveCheckCode, WrongKeyLogsTheDecodedText) {
    Bytes code = *ArchiveUtils::EncryptCheckCode(keyA);
    Bytes otherKey = keyA;
    otherKey[0] ^= 0x01; // flips bit 0 of bytes 0, 16, 32 and 48
    LogCapture capture;
    EXPECT_FALSE(ArchiveUtils::TestCheckCode(code, otherKey));
    std::string expected(ArchiveUtils::CHECK_CODE_STR);
    for (std::size_t i = 0; i < 64; i += 16) expected[i] = static_cast<char>(expected[i] ^ 0x01);
    EXPECT_EQ(capture.messages(VeskLogType::Error), std::vector<std::string>{"Test check code error : " + expected});
}

class ArchiveFiles : public Testing::PersistTest {};

// The match is case-sensitive and covers the whole relative path, so a file called ucid in a
// subdirectory is ordinary data and does get keyed.
TEST_F(ArchiveFiles, BookkeepingNamesAreExact) {
    EXPECT_TRUE(ArchiveUtils::IsUnencryptedFile("check_code"));
    EXPECT_TRUE(ArchiveUtils::IsUnencryptedFile("archive_ver"));
    EXPECT_TRUE(ArchiveUtils::IsUnencryptedFile("ucid"));
    EXPECT_FALSE(ArchiveUtils::IsUnencryptedFile("UCID"));
    EXPECT_FALSE(ArchiveUtils::IsUnencryptedFile("sub/ucid"));
}

// Adds whole-tree helpers to the save directory fixture; the refusal table further down also
// reaches the archive through this type.
class Archive : public Testing::SaveDirTest {
public:
    std::string dir() const { return root.string(); }

    // Every file of the tree with its bytes, by relative path.
    std::map<std::string, Bytes> snapshot() const {
        // A map sorts by path, so two snapshots compare equal whatever order the directory is
        // walked in. Empty directories do not show up in it.
        std::map<std::string, Bytes> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.is_regular_file()) {
                const std::string rel = std::filesystem::relative(e.path(), root).string();
                files[rel] = bytes(rel);
            }
        return files;
    }

    // A plain archive with data files at the top and in a subdirectory.
    void makePlainArchive() {
        // The last argument asks for no check code, so the archive starts out plain, with version
        // 3 and ucidA on record.
        ArchiveUtils::InitArchivePath(dir(), 3, ucidA, false);
        put("profile", "{\"name\":\"Ann\"}");
        put("sub/items", "sword,axe");
        // Has the name of a bookkeeping file but lies in a subdirectory, so a conversion that went
        // by the bare file name would wrongly skip it.
        put("sub/ucid", "not bookkeeping here");
    }

    // Reads through the same call that handles keyed files, so a test sees the decoded text while
    // the bytes on disk stay keyed. An empty dirRel means the top directory.
    std::optional<std::string> read(const std::string& dirRel, const std::string& name, const DataKey& key) const {
        return PersistUtils::ReadDataFile(at(dirRel), name, key);
    }
};

// Initialising a directory that already has files adds the bookkeeping and leaves the rest alone.
// The ucid is written with its braces, and the key made from it must satisfy the new check code.
TEST_F(Archive, InitWritesTheBookkeepingFiles) {
    put("profile", "kept");
    EXPECT_EQ(ArchiveUtils::InitArchivePath(dir(), 7, ucidB, true), dir());
    EXPECT_EQ(text("archive_ver"), "7");
    EXPECT_EQ(text("ucid"), ucidB);
    Bytes code = bytes("check_code");
    EXPECT_TRUE(ArchiveUtils::TestCheckCode(code, ArchiveUtils::GuidToKey(ucidB)));
    EXPECT_EQ(text("profile"), "kept");
}

// There are two ways to end up without a check code: not asking for one, or asking with a ucid
// that gives no key. The second logs an error but still writes the version and the ucid.
TEST_F(Archive, InitWithoutAKeyWritesNoCheckCode) {
    ArchiveUtils::InitArchivePath(at("plain"), 1, ucidA, false);
    EXPECT_EQ(entries("plain"), (std::vector<std::string>{"archive_ver", "ucid"}));
    LogCapture capture;
    ArchiveUtils::InitArchivePath(at("bad"), 1, "player-1", true);
    EXPECT_EQ(entries("bad"), (std::vector<std::string>{"archive_ver", "ucid"}));
    EXPECT_EQ(capture.Count(VeskLogType::Error), 1);
}

// Encoding keys the data files, including those in the subdirectory, but leaves the bookkeeping
// texts and the leftover temporary file as they are. Decoding must then restore the first snapshot
// exactly, which also means that check_code is gone again.
TEST_F(Archive, EncodeThenDecodeRestoresThePlainTexts) {
    makePlainArchive();
    put(".profile.4242.7.tmp", "left by a crash");
    // Taken after the temporary file is put in place, so the final comparison covers that file
    // too.
    const auto plain = snapshot();
    LogCapture capture;
    ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), ucidA));
    Bytes code = bytes("check_code");
    EXPECT_TRUE(ArchiveUtils::TestCheckCode(code, keyA));
    EXPECT_EQ(read("", "profile", keyA), "{\"name\":\"Ann\"}");
    EXPECT_EQ(read("sub", "items", keyA), "sword,axe");
    EXPECT_EQ(read("sub", "ucid", keyA), "not bookkeeping here");
    EXPECT_EQ(text("ucid"), ucidA);
    EXPECT_EQ(text("archive_ver"), "3");
    EXPECT_EQ(text(".profile.4242.7.tmp"), "left by a crash");

    // No ucid is passed, so the key comes from the ucid file that the encode left in the archive.
    ASSERT_TRUE(ArchiveUtils::DecodeArchivePath(dir()));
    EXPECT_EQ(snapshot(), plain);
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
}

// Encoding an encrypted archive under another ucid means undoing the old key, found through the
// ucid file, before applying the new one. Afterwards the data, the ucid file and the check code
// must all belong to ucidB.
TEST_F(Archive, EncodeUnderANewUcidRekeysEveryFile) {
    makePlainArchive();
    ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), ucidA));
    ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), ucidB));
    const DataKey keyB = ArchiveUtils::GuidToKey(ucidB);
    EXPECT_EQ(text("ucid"), ucidB);
    Bytes code = bytes("check_code");
    EXPECT_TRUE(ArchiveUtils::TestCheckCode(code, keyB));
    EXPECT_EQ(read("", "profile", keyB), "{\"name\":\"Ann\"}");
    EXPECT_EQ(read("sub", "items", keyB), "sword,axe");
    EXPECT_EQ(read("sub", "ucid", keyB), "not bookkeeping here");
}

// The parameter is the ucid passed to a second encode: the current one, an empty one, or none at
// all.
class ArchiveEncodedNoChange : public Archive, public ::testing::WithParamInterface<std::optional<std::string>> {};

// On an encrypted archive all three mean that no new key is wanted, so the call succeeds and only
// a debug line is logged. On a plain archive the empty ucid is refused instead, as the refusal
// table shows.
TEST_P(ArchiveEncodedNoChange, ReturnsTrueAndTouchesNothing) {
    makePlainArchive();
    ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), ucidA));
    const auto encoded = snapshot();
    LogCapture capture;
    EXPECT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), GetParam()));
    EXPECT_EQ(snapshot(), encoded);
    EXPECT_TRUE(capture.Contains(VeskLogType::Debug, "Archive path is encrypted : " + dir()));
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Ucids, ArchiveEncodedNoChange,
                         ::testing::Values(std::optional<std::string>(ucidA), std::optional<std::string>(""),
                                           std::optional<std::string>()));

// With no check_code there is nothing to undo; the call must report success and must not run plain
// files through a key.
TEST_F(Archive, DecodeOfAPlainArchiveTouchesNothing) {
    makePlainArchive();
    const auto plain = snapshot();
    LogCapture capture;
    EXPECT_TRUE(ArchiveUtils::DecodeArchivePath(dir()));
    EXPECT_EQ(snapshot(), plain);
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
}

// The check code is tested before any file is rewritten, so a wrong ucid costs nothing. The ucid
// file is given white space around its text here, and the second error shows that it is trimmed
// before use.
TEST_F(Archive, DecodeWithAnotherUcidFailsTheCheckAndChangesNothing) {
    makePlainArchive();
    ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), ucidA));
    put("ucid", " " + ucidB + "\n");
    const auto before = snapshot();
    LogCapture capture;
    EXPECT_FALSE(ArchiveUtils::DecodeArchivePath(dir()));
    EXPECT_EQ(snapshot(), before);
    const auto errors = capture.messages(VeskLogType::Error);
    ASSERT_EQ(errors.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text; the rest is the wrongly decoded check text.
    EXPECT_EQ(errors[0].rfind("Test check code error : ", 0), 0u);
    EXPECT_EQ(errors[1], "Check code test fail : " + ucidB);
}

// One bad file does not hold up the others: the call returns true, the marker is removed, and the
// two bytes that are too short to be keyed data stay as they were, with an error naming the file.
TEST_F(Archive, ADataFileThatDoesNotDecodeIsLeftAndTheRestConverted) {
    makePlainArchive();
    ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), ucidA));
    put("broken", std::string("xy"));
    LogCapture capture;
    EXPECT_TRUE(ArchiveUtils::DecodeArchivePath(dir()));
    EXPECT_EQ(text("broken"), "xy");
    EXPECT_EQ(text("profile"), "{\"name\":\"Ann\"}");
    EXPECT_FALSE(exists("check_code"));
    EXPECT_EQ(capture.messages(VeskLogType::Error), std::vector<std::string>{"Bad data size 2 : " + at("broken")});
}

// One row of the refusal table, made of steps that the test runs in a fixed order: arrange,
// snapshot, run, compare.
struct RefusalCase {
    const char* label;
    // Gets the fixture itself, so it can write files into that test's own directory.
    std::function<void(Archive&)> arrange;
    std::function<bool(const std::string&)> run;
    // A function and not a fixed list, because some of the texts contain a path that is known only
    // once the fixture exists.
    std::function<std::vector<std::string>(const Archive&)> errors;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class ArchiveRefusal : public Archive, public ::testing::WithParamInterface<RefusalCase> {};

// The snapshot and the capture start after arrange, so neither the files nor any log lines of the
// setup count against the refused call.
TEST_P(ArchiveRefusal, ReturnsFalseAndChangesNothing) {
    GetParam().arrange(*this);
    const auto before = snapshot();
    LogCapture capture;
    EXPECT_FALSE(GetParam().run(root.string()));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(capture.messages(VeskLogType::Error), GetParam().errors(*this));
}

// Builds the encrypted archive from single calls and not through EncodeArchivePath, so the decode
// cases do not depend on the encoder working.
const auto encryptedUnderA = [](Archive& a) {
    ArchiveUtils::InitArchivePath(a.root.string(), 1, ucidA, true);
    PersistUtils::WriteDataFile(a.root.string(), "profile", "p", keyA);
};
const auto plainUnderA = [](Archive& a) {
    ArchiveUtils::InitArchivePath(a.root.string(), 1, ucidA, false);
    a.put("profile", "p");
};
// Passes no ucid, so the archive's own ucid file has to supply the key.
const auto decode = [](const std::string& dir) { return ArchiveUtils::DecodeArchivePath(dir); };

// Two errors for one cause: GuidToKey reports why the text does not parse, then the conversion
// reports that it has no key.
std::vector<std::string> malformedUcidErrors() {
    return {"Parse ucid to guid error. ucid=player-1, error=not a GUID: expected 32 hex digits, plain or as "
            "8-4-4-4-12, optionally in braces or parentheses",
            "Make key fail : player-1"};
}

// The check text scrambled with `written` and unscrambled with `read`, as
// the check error shows it.
std::string checkTextUnder(const Bytes& written, const Bytes& read) {
    std::string text(ArchiveUtils::CHECK_CODE_STR);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(text[i] ^ written[i % 16] ^ read[i % 16]);
    // Mixing two unrelated keys can give bytes that are not valid UTF-8. The expected text needs
    // this step to equal the logged one.
    return TextEncoding::ValidUtf8(text);
}

// A missing directory or an empty path is refused without a log line. An empty ucid gives just
// "Make key fail", since parsing it reports nothing, while a malformed one gives two errors.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveRefusal,
    ::testing::Values(
        RefusalCase{"decode_missing_dir", [](Archive&) {},
                    [](const std::string& dir) { return ArchiveUtils::DecodeArchivePath(dir + "/none"); },
                    [](const Archive&) { return std::vector<std::string>{}; }},
        RefusalCase{"decode_empty_path", [](Archive&) {}, [](const std::string&) {
                        return ArchiveUtils::DecodeArchivePath("");
                    },
                    [](const Archive&) { return std::vector<std::string>{}; }},
        RefusalCase{"decode_without_ucid",
                    [](Archive& a) {
                        encryptedUnderA(a);
                        // Leaves the check code in place, so the archive still counts as encrypted
                        // but has nothing to make the key from.
                        std::filesystem::remove(a.root / "ucid");
                    },
                    decode, [](const Archive& a) { return std::vector<std::string>{"Cannot find ucid : " + a.at("ucid")}; }},
        RefusalCase{"decode_unparsable_ucid",
                    [](Archive& a) {
                        encryptedUnderA(a);
                        a.put("ucid", "player-1");
                    },
                    decode,
                    [](const Archive&) {
                        return std::vector<std::string>{
                            "Parse ucid to guid error. ucid=player-1, error=not a GUID: expected 32 hex digits, plain "
                            "or as 8-4-4-4-12, optionally in braces or parentheses",
                            "Make key fail : player-1"};
                    }},
        RefusalCase{"encode_empty_new_ucid", plainUnderA,
                    [](const std::string& dir) { return ArchiveUtils::EncodeArchivePath(dir, std::string()); },
                    [](const Archive&) { return std::vector<std::string>{"Make key fail : "}; }},
        RefusalCase{"encode_without_any_ucid",
                    [](Archive& a) {
                        plainUnderA(a);
                        // The archive is plain and the caller gives no ucid either, so there is no
                        // key to encode with.
                        std::filesystem::remove(a.root / "ucid");
                    },
                    [](const std::string& dir) { return ArchiveUtils::EncodeArchivePath(dir, std::nullopt); },
                    [](const Archive& a) { return std::vector<std::string>{"Cannot find ucid : " + a.at("ucid")}; }},
        RefusalCase{"encode_missing_dir", [](Archive&) {},
                    [](const std::string& dir) { return ArchiveUtils::EncodeArchivePath(dir + "/none", ucidA); },
                    [](const Archive&) { return std::vector<std::string>{}; }},
        RefusalCase{"encode_encrypted_without_ucid",
                    [](Archive& a) {
                        encryptedUnderA(a);
                        // A new ucid is passed in this case, but it cannot stand in for the lost
                        // one: the old key is needed to undo the files first.
                        std::filesystem::remove(a.root / "ucid");
                    },
                    [](const std::string& dir) { return ArchiveUtils::EncodeArchivePath(dir, ucidB); },
                    [](const Archive& a) { return std::vector<std::string>{"Cannot find ucid : " + a.at("ucid")}; }},
        // The new key is made before the old one is undone.
        RefusalCase{"rekey_to_malformed_ucid", encryptedUnderA,
                    [](const std::string& dir) { return ArchiveUtils::EncodeArchivePath(dir, "player-1"); },
                    [](const Archive&) { return malformedUcidErrors(); }},
        RefusalCase{"encode_plain_to_malformed_ucid", plainUnderA,
                    [](const std::string& dir) { return ArchiveUtils::EncodeArchivePath(dir, "player-1"); },
                    [](const Archive&) { return malformedUcidErrors(); }},
        RefusalCase{"decode_with_given_wrong_ucid", encryptedUnderA,
                    [](const std::string& dir) { return ArchiveUtils::DecodeArchivePath(dir, ucidB); },
                    [](const Archive&) {
                        // ucidB parses, so no parse error is logged; it is the check code that
                        // turns it down, and the message shows the text decoded with the wrong
                        // key.
                        return std::vector<std::string>{
                            "Test check code error : " + checkTextUnder(keyA, *ArchiveUtils::GuidToKey(ucidB)),
                            "Check code test fail : " + ucidB};
                    }}));

// Keyed files without their marker would be read back as plain text.
TEST_F(Archive, ACheckCodeThatCannotBeWrittenLeavesEveryDataFilePlain) {
    makePlainArchive();
    // Creates a directory called check_code, so the file of that name cannot be written. The
    // directory is not taken for the marker either, or the encode would have treated the archive
    // as encrypted already.
    put("check_code/in_the_way", "x");
    LogCapture capture;
    EXPECT_FALSE(ArchiveUtils::EncodeArchivePath(dir(), std::nullopt));
    EXPECT_EQ(text("profile"), "{\"name\":\"Ann\"}");
    EXPECT_EQ(text("sub/items"), "sword,axe");
    EXPECT_EQ(capture.messages(VeskLogType::Error), std::vector<std::string>{"Write file error : " + at("check_code")});
}

// A file whose name holds a "\\" (an archive from a device may have one) is
// not a data file: converting the archive reads and writes nothing through
// it, least of all the file its name would reach outside the archive.
TEST_F(Archive, AFileNamedLikeAPathOutsideIsLeftAsItIs) {
    // The archive lies one level below the root, so that a path leading out of it still ends
    // inside the test's directory.
    ArchiveUtils::InitArchivePath(at("save"), 1, ucidA, false);
    put("save/profile", "kept");
    // Where a backslash separates directories, this name read as a path leads from save up to the
    // victim file written next.
    put("save/..\\victim", "inside");
    put("victim", "outside");
    LogCapture capture;
    ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(at("save"), ucidA));
    EXPECT_EQ(read("save", "profile", keyA), "kept");
    EXPECT_EQ(text("save/..\\victim"), "inside");
    EXPECT_EQ(text("victim"), "outside");
    ASSERT_TRUE(ArchiveUtils::DecodeArchivePath(at("save")));
    EXPECT_EQ(text("save/profile"), "kept");
    EXPECT_EQ(text("save/..\\victim"), "inside");
    EXPECT_EQ(text("victim"), "outside");
}

class ArchiveValues : public Archive, public ::testing::WithParamInterface<std::string> {};

// Each conversion reads what the one before it wrote; a value must come
// out of any number of them as it went in.
TEST_P(ArchiveValues, SurviveEveryConversionByteForByte) {
    const std::string value = GetParam();
    ArchiveUtils::InitArchivePath(dir(), 1, ucidA, false);
    put("value", value);
    put("sub/value", value);
    const DataKey keyB = ArchiveUtils::GuidToKey(ucidB);
    LogCapture capture;
    // A decode leaves ucidB in the ucid file, so from the second cycle on the first encode is
    // given a ucid other than the one on record and has to replace it. Running the loop once would
    // not cover that.
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Adds the cycle number to any failure inside the loop.
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), ucidA));
        EXPECT_EQ(read("", "value", keyA), value);
        ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), ucidB));
        EXPECT_EQ(read("", "value", keyB), value);
        EXPECT_EQ(read("sub", "value", keyB), value);
        ASSERT_TRUE(ArchiveUtils::DecodeArchivePath(dir()));
        EXPECT_EQ(text("value"), value);
        EXPECT_EQ(text("sub/value"), value);
    }
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
}

// Covers what text handling tends to alter: byte order marks at the start, alone, doubled and in
// the middle, line ends, an empty file, a zero byte and a four-byte character. The split before
// "dle" ends the hex escape, which would otherwise take in the d, and the length 10 keeps the
// string from ending at its zero byte.
INSTANTIATE_TEST_SUITE_P(Texts, ArchiveValues,
                         ::testing::Values("\xEF\xBB\xBFleading byte order mark", "\xEF\xBB\xBF",
                                           "\xEF\xBB\xBF\xEF\xBB\xBFtwo", "in the mid\xEF\xBB\xBF""dle",
                                           "line\r\nbreaks\n", "", std::string("nul\0inside", 10),
                                           "\xF0\x9F\x98\x80 beyond U+FFFF"));

// A file that does not decode under the old key is no plain text either:
// re-keying it as one would lose what is left of it.
TEST_F(Archive, RekeyingLeavesAFileThatDoesNotDecodeAsItIs) {
    makePlainArchive();
    ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), ucidA));
    put("broken", std::string("xy"));
    // Well formed, but keyed with ucidB inside an archive keyed with ucidA, so unlike the two-byte
    // file it has to be caught by something other than its size.
    PersistUtils::WriteDataFile(dir(), "foreign", "under another key", ArchiveUtils::GuidToKey(ucidB));
    const Bytes foreign = bytes("foreign");
    ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), ucidB));
    EXPECT_EQ(text("broken"), "xy");
    // Compared as raw bytes: the file must not have been decoded, keyed a second time or
    // rewritten.
    EXPECT_EQ(bytes("foreign"), foreign);
    EXPECT_EQ(read("", "profile", ArchiveUtils::GuidToKey(ucidB)), "{\"name\":\"Ann\"}");
}

// A ucid given by the caller takes precedence over the file, so an archive can be opened although
// its record is wrong. The decode does not correct that record: the ucid file still holds ucidB
// afterwards.
TEST_F(Archive, DecodeWithAGivenUcidOpensAnArchiveWhoseUcidFileIsWrong) {
    makePlainArchive();
    ASSERT_TRUE(ArchiveUtils::EncodeArchivePath(dir(), ucidA));
    put("ucid", ucidB);
    LogCapture capture;
    EXPECT_TRUE(ArchiveUtils::DecodeArchivePath(dir(), ucidA));
    EXPECT_EQ(text("profile"), "{\"name\":\"Ann\"}");
    EXPECT_EQ(text("sub/items"), "sword,axe");
    EXPECT_FALSE(exists("check_code"));
    EXPECT_EQ(text("ucid"), ucidB);
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
}

} // namespace
} // namespace Tech::Vesk::Utils
