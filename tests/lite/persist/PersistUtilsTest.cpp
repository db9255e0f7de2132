/*
 * Pins down how a named text is saved: with a key, four little-endian bytes of IntHash(text) come
 * first, then the UTF-8 body XORed with the key, which starts at |IntHash(name)| mod key length
 * and repeats; without a key the bytes are the plain text. The tests go from byte arrays in
 * memory, through changing the key, to real files in a fresh directory. Failures show up as an
 * empty optional or false plus a log line, so a LogCapture is opened just before the calls whose
 * messages matter.
 */
#include "lite/persist/PersistUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/data/utils/StringUtils.h"
#include "lite/log/Log.h"
#include "lite/persist/PersistTestSupport.h"

namespace Tech::Vesk::Utils {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Logger::VeskLogType;
using Testing::LogCapture;

// Each byte equals its index, so XORing a stored body byte with its plain byte gives the key
// position that was used.
const Bytes key16{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                  0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
// A length other than 16 makes the same name start elsewhere: in the format cases "level" starts
// at index 4 of key16 but at index 3 of key7.
const Bytes key7{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

// `file` is the complete expected array, check value included, so one case serves both the writing
// and the reading direction.
struct FormatCase {
    const char* label;
    std::string name;
    std::string text;
    Bytes key;
    Bytes file;
};

// GoogleTest finds this overload through the argument's namespace and prints the label instead of
// a dump of the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.label; }

// The fixture already derives from ::testing::Test, so only WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class DataFileFormat : public Testing::PersistTest, public ::testing::WithParamInterface<FormatCase> {};

// Files computed independently of this code, as other builds write them.
TEST_P(DataFileFormat, WritesAndReadsTheBytesOfOtherBuilds) {
    const FormatCase& c = GetParam();
    LogCapture capture;
    EXPECT_EQ(PersistUtils::WriteData(c.name, c.text, c.key), c.file);
    // ReadData decodes in the array it is given, so it gets a copy and the shared parameter stays
    // intact.
    Bytes file = c.file;
    EXPECT_EQ(PersistUtils::ReadData(file, c.name, c.key), c.text);
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
}

// First case traced: the hash 0x3205 is stored as 05 32 00 00, then 'a' (0x61) ^ key16[1] (0x01) =
// 0x60 and 'b' (0x62) ^ key16[2] (0x02) = 0x60. In the long case the start index is 3, so the
// fifth body byte is the first to use key7[0]: 'o' (0x6F) ^ 0x11 = 0x7E. An empty text still has
// its four check bytes, all zero.
INSTANTIATE_TEST_SUITE_P(
    Files, DataFileFormat,
    ::testing::Values(
        // IntHash("ab") = 12805 = 0x3205; IntHash("a") = 97, 97 mod 16 = 1.
        FormatCase{"offset_from_name", "a", "ab", key16, {0x05, 0x32, 0x00, 0x00, 0x60, 0x60}},
        // IntHash("daily_reward") = -294223695; |h| mod 7 = 3 (not -3, not 4).
        FormatCase{"negative_name_hash", "daily_reward", "abcd", key7,
                   {0x3A, 0x44, 0x19, 0x0D, 0x25, 0x37, 0x05, 0x13}},
        // Hash over UTF-16 units (a surrogate pair is two), body in UTF-8.
        FormatCase{"utf16_hash_utf8_body", "level", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", key16,
                   {0x56, 0x51, 0x36, 0x28, 0xC7, 0xAC, 0xE4, 0x85, 0xA4, 0xF9, 0x95, 0x93, 0x8C}},
        // A negative check value; the key cycles over a long body.
        FormatCase{"negative_check_value", "level", "hello world, a longer text!", key7,
                   {0xC0, 0xF2, 0x97, 0xFB, 0x2C, 0x30, 0x0A, 0x1B, 0x7E, 0x02, 0x44, 0x2B, 0x27, 0x0A, 0x13, 0x3D,
                    0x02, 0x52, 0x64, 0x39, 0x09, 0x19, 0x76, 0x47, 0x41, 0x64, 0x21, 0x03, 0x0F, 0x65, 0x03}},
        FormatCase{"empty_text", "anything", "", key7, {0x00, 0x00, 0x00, 0x00}}));

class DataFile : public Testing::PersistTest {};

// No check value is written without a key, so zero bytes are a valid empty text here, while under
// a key anything shorter than four bytes is an error.
TEST_F(DataFile, WithoutAKeyIsThePlainText) {
    const std::string text = "plain \xC3\xA9";
    EXPECT_EQ(PersistUtils::WriteData("n", text, std::nullopt), Bytes(text.begin(), text.end()));
    Bytes file(text.begin(), text.end());
    EXPECT_EQ(PersistUtils::ReadData(file, "n", std::nullopt), text);
    Bytes empty;
    EXPECT_EQ(PersistUtils::ReadData(empty, "n", std::nullopt), "");
}

// Only the body changes; the four check bytes in front keep their stored values. DataFileMismatch
// relies on this side effect.
TEST_F(DataFile, ReadDataUnscramblesTheCallersArrayInPlace) {
    Bytes file = *PersistUtils::WriteData("a", "ab", key16);
    ASSERT_TRUE(PersistUtils::ReadData(file, "a", key16));
    EXPECT_EQ(file, (Bytes{0x05, 0x32, 0x00, 0x00, 'a', 'b'}));
}

// The check value depends on the text alone, so the first four bytes agree; the name only moves
// the start position in the key, which makes the bodies differ.
TEST_F(DataFile, SameTextUnderTwoNamesHasTwoBodies) {
    const Bytes a = *PersistUtils::WriteData("a", "same text", key16);
    const Bytes b = *PersistUtils::WriteData("b", "same text", key16);
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 4), Bytes(b.begin(), b.begin() + 4));
    EXPECT_NE(a, b);
}

struct MismatchCase {
    const char* label;
    std::string readName;
    Bytes readKey;
};

void PrintTo(const MismatchCase& c, std::ostream* os) { *os << c.label; }

class DataFileMismatch : public Testing::PersistTest, public ::testing::WithParamInterface<MismatchCase> {};

// A wrong name or key is noticed only through the check value. The array still holds the wrongly
// decoded body after the failure, so its hash gives the first number of the message; the second is
// the stored hash of "12345". Text and key bytes are all below 0x80, so the wrong body stays ASCII
// and hashing it here needs no UTF-8 repair.
TEST_P(DataFileMismatch, FailsTheCheck) {
    Bytes file = *PersistUtils::WriteData("level", "12345", key16);
    LogCapture capture;
    EXPECT_EQ(PersistUtils::ReadData(file, GetParam().readName, GetParam().readKey), std::nullopt);
    const std::string decoded(file.begin() + 4, file.end());
    const std::string expected = "Data check error " + std::to_string(StringUtils::IntHash(decoded)) + " != " +
                                 std::to_string(StringUtils::IntHash("12345"));
    EXPECT_EQ(capture.messages(VeskLogType::Error), std::vector<std::string>{expected});
}

INSTANTIATE_TEST_SUITE_P(Reads, DataFileMismatch,
                         ::testing::Values(MismatchCase{"other_name", "lever", key16},
                                           MismatchCase{"other_key", "level", key7}));

// Exactly one record of any level is expected, and it carries the exception. Arrays appear in the
// message as a type name, not as their contents.
TEST_F(DataFile, ShortArrayUnderAKeyIsAnError) {
    Bytes file{0x01, 0x02, 0x03};
    LogCapture capture;
    EXPECT_EQ(PersistUtils::ReadData(file, "n", key16), std::nullopt);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "ReadData() error : 3 bytes are too few for the 4-byte check value, name=n, "
                                  "bytes=System.Byte[], key=System.Byte[]");
    EXPECT_NE(records[0].exception, nullptr);
}

// An empty key is not the same as no key: std::nullopt selects plain text, while a key of length
// zero leaves no valid start position, since that is taken modulo the length.
TEST_F(DataFile, EmptyKeyIsAnErrorNotACrash) {
    LogCapture capture;
    EXPECT_EQ(PersistUtils::WriteData("n", "text", Bytes{}), std::nullopt);
    EXPECT_EQ(capture.messages(VeskLogType::Error),
              std::vector<std::string>{"WriteData() error : the data key is empty, name=n, text=text, key=System.Byte[]"});
}

TEST_F(DataFile, BrokenUtf8IsStoredAsReplacementCharacters) {
    // The literal is split because "\xFFb" would be read as one hex escape that swallows the 'b'.
    const std::string broken = "a\xFF" "b";
    Bytes file = *PersistUtils::WriteData("n", broken, key16);
    // The invalid byte became U+FFFD (EF BF BD) before storing, and the check value matches that
    // repaired text, so reading succeeds with five bytes instead of the original three.
    EXPECT_EQ(PersistUtils::ReadData(file, "n", key16), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(PersistUtils::WriteData("n", broken, std::nullopt), (Bytes{'a', 0xEF, 0xBF, 0xBD, 'b'}));
}

struct ChangeKeyCase {
    const char* label;
    DataKey from;
    DataKey to;
};

void PrintTo(const ChangeKeyCase& c, std::ostream* os) { *os << c.label; }

class DataFileChangeKey : public Testing::PersistTest, public ::testing::WithParamInterface<ChangeKeyCase> {};

// The result must equal, byte for byte, a direct write under the new key, so the check value and
// start position have to be worked out as WriteData does. A missing key on either side means plain
// text.
TEST_P(DataFileChangeKey, ReencodesTheSameText) {
    const ChangeKeyCase& c = GetParam();
    const auto changed = PersistUtils::ChangeDataKey(PersistUtils::WriteData("n", "payload", c.from), "n", c.from, c.to);
    EXPECT_EQ(changed, PersistUtils::WriteData("n", "payload", c.to));
}

INSTANTIATE_TEST_SUITE_P(Keys, DataFileChangeKey,
                         ::testing::Values(ChangeKeyCase{"key_to_key", key16, key7},
                                           ChangeKeyCase{"plain_to_key", std::nullopt, key16},
                                           ChangeKeyCase{"key_to_plain", key16, std::nullopt}));

// Three refusals but two errors: absent input is passed through silently, two bytes are too short
// for a check value, and data written under key7 fails the check when read with key16.
TEST_F(DataFile, ChangeDataKeyRefusesWhatItCannotDecode) {
    LogCapture capture;
    EXPECT_EQ(PersistUtils::ChangeDataKey(std::nullopt, "n", key16, key7), std::nullopt);
    EXPECT_EQ(PersistUtils::ChangeDataKey(Bytes{1, 2}, "n", key16, key7), std::nullopt);
    EXPECT_EQ(PersistUtils::ChangeDataKey(PersistUtils::WriteData("n", "x", key7), "n", key16, key7), std::nullopt);
    const auto errors = capture.messages(VeskLogType::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Bad data size : 2");
    EXPECT_EQ(errors[1].rfind("Data check error ", 0), 0u);
}

class DataFiles : public Testing::SaveDirTest {};

TEST_F(DataFiles, WriteThenReadAFile) {
    LogCapture capture;
    PersistUtils::WriteDataFile(root.string(), "a", "ab", key16);
    EXPECT_EQ(bytes("a"), (Bytes{0x05, 0x32, 0x00, 0x00, 0x60, 0x60}));
    EXPECT_EQ(PersistUtils::ReadDataFile(root.string(), "a", key16), "ab");
    // The logged size is that of the whole file: 4 check bytes + 2 body bytes = 6.
    EXPECT_EQ(capture.messages(VeskLogType::Debug),
              (std::vector<std::string>{"(6 bytes) -> " + at("a"), "(6 bytes) <- " + at("a")}));
    EXPECT_EQ(capture.Count(VeskLogType::Error), 0);
}

// The second text is far shorter, so any tail left from the first file would break the check; the
// listing shows that no temporary file stays behind.
TEST_F(DataFiles, AWriteReplacesTheFileAndLeavesNothingElse) {
    PersistUtils::WriteDataFile(root.string(), "a", std::string(5000, 'x'), key16);
    PersistUtils::WriteDataFile(root.string(), "a", "short", key16);
    EXPECT_EQ(PersistUtils::ReadDataFile(root.string(), "a", key16), "short");
    EXPECT_EQ(entries(), std::vector<std::string>{"a"});
}

TEST_F(DataFiles, AZeroByteFileWithoutAKeyIsTheEmptyText) {
    put("empty", "");
    EXPECT_EQ(PersistUtils::ReadDataFile(root.string(), "empty", std::nullopt), "");
}

TEST_F(DataFiles, AFlippedBodyByteFailsTheCheck) {
    PersistUtils::WriteDataFile(root.string(), "a", "some saved text", key16);
    Bytes file = bytes("a");
    // Index 7 lies behind the four check bytes, so the damage is in the body and the stored hash
    // stays as written.
    file[7] ^= 0x01;
    put("a", file);
    LogCapture capture;
    EXPECT_EQ(PersistUtils::ReadDataFile(root.string(), "a", key16), std::nullopt);
    EXPECT_TRUE(capture.ContainsPart(VeskLogType::Error, "Data check error "));
}

// The file reader reports the size with the path, in a wording of its own that differs from those
// of ReadData and ChangeDataKey for short arrays.
TEST_F(DataFiles, AThreeByteFileUnderAKeyHasABadSize) {
    put("short", std::string("abc"));
    LogCapture capture;
    EXPECT_EQ(PersistUtils::ReadDataFile(root.string(), "short", key16), std::nullopt);
    EXPECT_EQ(capture.messages(VeskLogType::Error), std::vector<std::string>{"Bad data size 3 : " + at("short")});
}

TEST_F(DataFiles, AMissingFileIsReported) {
    LogCapture capture;
    EXPECT_EQ(PersistUtils::ReadDataFile(root.string(), "none", key16), std::nullopt);
    EXPECT_EQ(capture.messages(VeskLogType::Error), std::vector<std::string>{"Cannot find data : " + at("none")});
}

// Read without a key, where zero bytes would count as valid empty text; a directory must give no
// text at all and the same message as a missing file.
TEST_F(DataFiles, ADirectoryIsNoDataFile) {
    std::filesystem::create_directory(root / "dir");
    LogCapture capture;
    EXPECT_EQ(PersistUtils::ReadDataFile(root.string(), "dir", std::nullopt), std::nullopt);
    const auto errors = capture.messages(VeskLogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot find data : " + at("dir"));
}

TEST_F(DataFiles, WritingIntoAMissingDirectoryIsLoggedAndCreatesNothing) {
    const std::string missing = at("gone");
    LogCapture capture;
    EXPECT_FALSE(PersistUtils::WriteDataFile(missing, "a", "text", key16));
    EXPECT_FALSE(exists("gone"));
    const auto records = capture.records();
    // Records of other levels may come before the error, so it is searched for rather than taken
    // by index.
    const auto error = std::find_if(records.begin(), records.end(),
                                    [](const auto& r) { return r.type == VeskLogType::Error; });
    ASSERT_NE(error, records.end());
    // The system's wording of the failure varies, so it is taken from the record itself; the last
    // check makes sure that this part is not empty.
    EXPECT_EQ(error->message, "Save data file error : " + error->exceptionMessage + ", path=" + missing +
                                  ", name=a, text=text, key=System.Byte[]");
    EXPECT_FALSE(error->exceptionMessage.empty());
}

// A data file is named by one plain file name. Paths read "\" as a
// separator, so a name holding one (as a file listed from a directory may)
// would reach another file, even one outside the directory.
class DataFileNotPlain : public Testing::SaveDirTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DataFileNotPlain, IsNeitherReadNorWritten) {
    std::filesystem::create_directory(root / "save");
    put("save/victim", "inside");
    put("victim", "outside");
    const std::string dir = at("save");
    LogCapture capture;
    // Without a key no check value could reject the content, so a name that reached either victim
    // file would return its text here.
    EXPECT_EQ(PersistUtils::ReadDataFile(dir, GetParam(), std::nullopt), std::nullopt);
    EXPECT_FALSE(PersistUtils::WriteDataFile(dir, GetParam(), "written", key16));
    EXPECT_EQ(text("victim"), "outside");
    EXPECT_EQ(text("save/victim"), "inside");
    const std::string& name = GetParam();
    EXPECT_EQ(capture.messages(VeskLogType::Error),
              (std::vector<std::string>{
                  "Read data file error : not a plain file name, path=" + dir + ", name=" + name + ", key=",
                  "Save data file error : not a plain file name, path=" + dir + ", name=" + name +
                      ", text=written, key=System.Byte[]"}));
}

// The rule concerns the form of the name, not where it leads: "./victim" would stay inside the
// directory and is refused too. The explicit length 7 keeps the NUL inside the last name, which
// would otherwise end at "vic".
INSTANTIATE_TEST_SUITE_P(Names, DataFileNotPlain,
                         ::testing::Values("..\\victim", "\\victim", "sub\\victim", "../victim", "./victim", "..", ".",
                                           "", std::string("vic\0tim", 7)));

} // namespace
} // namespace Tech::Vesk::Utils
