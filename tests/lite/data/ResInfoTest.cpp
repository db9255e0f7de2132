/*
 * Checks how one resource record is read from and written to a line-based text and a JSON object,
 * and how it is measured from bytes, files, asset bundles and zip archives. The parameterized
 * parse tests start from the filled sample(), so a field that was kept can be told from one that
 * was reset: text parsing leaves unmentioned fields alone, while JSON parsing empties or zeroes
 * them. Bad text or JSON is logged and not thrown, whereas measuring a missing file throws. The
 * file tests share a directory fixture and create their own inputs.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "lite/client_utils/ZipUtils.h"
#include "common/LogCapture.h"
#include "lite/core/Exception.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/ResInfo.h"
#include "lite/data/utils/IOTestDir.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Data {
namespace {

using Logger::VeskLogType;
using nlohmann::json;
using Strings = std::vector<std::string>;
using Testing::LogCapture;

// SHA-256 of the three bytes "abc" in lowercase hex. The measuring tests write "abc" as content so
// that Id can be compared with it.
const std::string kAbcSha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr std::uint32_t kAbcCrc = 0x352441C2;

ResInfo sample() {
    ResInfo res;
    res.Id = "abc123";
    res.Name = "ui.bundle";
    // This exceeds the signed 32-bit maximum of 2147483647, and Size below exceeds the unsigned
    // one of 4294967295, so a narrowing conversion in either form would change the value.
    res.Crc = 4000000000u;
    res.Size = 9000000000;
    res.Time = 1700000000;
    return res;
}

// Tags and Files are optional lists, so these comparisons also tell an absent list from an empty
// one.
void expectSameFields(const ResInfo& a, const ResInfo& b) {
    EXPECT_EQ(a.Id, b.Id);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Crc, b.Crc);
    EXPECT_EQ(a.Size, b.Size);
    EXPECT_EQ(a.Time, b.Time);
    EXPECT_EQ(a.Tags, b.Tags);
    EXPECT_EQ(a.Files, b.Files);
}

TEST(ResInfoText, WritesFiveLinesWithoutTagsOrFiles) {
    EXPECT_EQ(sample().ToData(), "id:abc123\nname:ui.bundle\ncrc:4000000000\nsize:9000000000\ntime:1700000000");
    EXPECT_EQ(ResInfo().ToData(), "id:\nname:\ncrc:0\nsize:0\ntime:0");
}

TEST(ResInfoText, WritesTagsAndFilesWhenPresentAndReadsThemBack) {
    ResInfo res = sample();
    res.AddTag({"a", "b"});
    EXPECT_EQ(res.ToData(), "id:abc123\nname:ui.bundle\ncrc:4000000000\nsize:9000000000\ntime:1700000000\ntags:a,b");
    // The empty name in the middle is written as two commas in a row and must come back as a piece
    // of its own for the round trip below to match.
    res.AddFile({"x.png", "", "y.prefab"});
    EXPECT_EQ(res.ToData(),
              "id:abc123\nname:ui.bundle\ncrc:4000000000\nsize:9000000000\ntime:1700000000\ntags:a,b\nfiles:x.png,,y.prefab");
    expectSameFields(ResInfo(res.ToData()), res);
    expectSameFields(ResInfo(sample().ToData()), sample());
}

struct TextCase {
    const char* name;
    std::string text;
    std::string data; ///< ToData of the result
    Strings errors;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ResInfoParseText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResInfoParseText, ReadsLineByLine) {
    LogCapture log;
    // Starting from filled fields makes visible what a line leaves untouched.
    ResInfo res = sample();
    res.parseText(GetParam().text);
    EXPECT_EQ(res.ToData(), GetParam().data);
    EXPECT_EQ(log.messages(VeskLogType::Error), GetParam().errors);
}

// Equals sample().ToData(), the expected text when parsing changes nothing.
const std::string kSample = "id:abc123\nname:ui.bundle\ncrc:4000000000\nsize:9000000000\ntime:1700000000";

// Spaces around keys and values are trimmed, but not inside a list, so "t1, t2" keeps its space. A
// number that does not fit leaves the field as it was: 4294967296 is one more than 32 bits can
// hold, so crc stays 4000000000. Lines are applied in order, so the later name wins. An empty tags
// line adds nothing, while ",a," gives three pieces, two of them empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResInfoParseText,
    ::testing::Values(
        TextCase{"AllFieldsWithCrLfAndBlankLines", "  id: x \r\n\r\n name:n.txt\r\ncrc:7\r\nsize:-5\ntime:+9\ntags:t1, t2\nfiles:f\n\n",
                 "id:x\nname:n.txt\ncrc:7\nsize:-5\ntime:9\ntags:t1, t2\nfiles:f", {}},
        TextCase{"BadNumbersLeaveTheField", "crc: abc\nsize:1.5\ntime:-1\ncrc:4294967296", kSample, {}},
        TextCase{"UnknownLineIsLogged", "color:red\nid:y", "id:y\nname:ui.bundle\ncrc:4000000000\nsize:9000000000\ntime:1700000000",
                 {"Unknow ResInfo data : color:red"}},
        TextCase{"LaterLinesOverride", "name:a\nname:b", "id:abc123\nname:b\ncrc:4000000000\nsize:9000000000\ntime:1700000000", {}},
        TextCase{"EmptyTagsKeepTheList", "tags:\nfiles:  ", kSample, {}},
        TextCase{"EmptyPiecesAreKept", "tags:,a,", kSample + "\ntags:,a,", {}},
        TextCase{"EmptyData", "", kSample, {"Cannot create ResInfo from empty data"}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ResInfoText, ConstructorReadsJsonOrTextAndIgnoresEmptyData) {
    LogCapture log;
    EXPECT_EQ(ResInfo("  {\"name\":\"j.txt\",\"crc\":5}  ").ToData(), "id:\nname:j.txt\ncrc:5\nsize:0\ntime:0");
    EXPECT_EQ(ResInfo(std::string("\n name:t.txt\n")).ToData(), "id:\nname:t.txt\ncrc:0\nsize:0\ntime:0");
    // The cast selects the pointer overload. A null pointer or empty text leaves the record blank
    // without logging, unlike parseText, which reports empty data.
    EXPECT_EQ(ResInfo(static_cast<const char*>(nullptr)).Name, std::nullopt);
    EXPECT_EQ(ResInfo("").Name, std::nullopt);
    EXPECT_EQ(log.Count(), 0);
    // The opening brace selects the JSON reader, so the broken text is logged as bad JSON and not
    // tried as lines.
    EXPECT_EQ(ResInfo("{broken").Name, std::nullopt);
    EXPECT_EQ(log.messages(VeskLogType::Error), Strings{"Bad ResInfo json data : {broken"});
}

TEST(ResInfoJson, WritesTheFiveKeysAndTagsOnlyWhenThereAreSome) {
    ResInfo res = sample();
    // Files are not part of the JSON form, so the expected object below has no "files" key
    // although one file was added.
    res.AddFile({"f"});
    EXPECT_EQ(res.ToJson(), json::parse(R"({"id":"abc123","name":"ui.bundle","crc":4000000000,"size":9000000000,"time":1700000000})"));
    // A list that is present but empty is left out just like an absent one.
    res.Tags.emplace();
    EXPECT_FALSE(res.ToJson().contains("tags"));
    res.AddTag({"t"});
    EXPECT_EQ(res.ToJson()["tags"], json::parse(R"(["t"])"));
    EXPECT_EQ(json::parse(res.ToString()), res.ToJson());
    EXPECT_EQ(ResInfo().ToJson(), json::parse(R"({"id":null,"name":null,"crc":0,"size":0,"time":0})"));
}

struct JsonCase {
    const char* name;
    std::string json;
    std::string data;
    Strings tags;
    Strings files;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

class ResInfoParseJson : public ::testing::TestWithParam<JsonCase> {};

TEST_P(ResInfoParseJson, ReadsTheObject) {
    ResInfo res = sample();
    res.parseJson(json::parse(GetParam().json));
    // ToData writes tags after the five basic lines, so cutting there leaves those five; without a
    // tags line, find returns npos and the whole text is kept. A case with files but no tags would
    // keep its files line here.
    EXPECT_EQ(res.ToData().substr(0, res.ToData().find("\ntags:")), GetParam().data);
    // Comparing the optional with a plain list requires it to hold a value, so a missing key must
    // produce an empty list and not an absent one.
    EXPECT_EQ(res.Tags, GetParam().tags);
    EXPECT_EQ(res.Files, GetParam().files);
}

// The sample's old values must be gone after parsing. A crc of -1 and a time of 4294967296 lie
// outside the unsigned 32-bit range and become 0. The text "17" is read as a number, 2.0 becomes
// 2, and the number 5 becomes the id text "5". A "files" value that is not a list gives an empty
// list.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResInfoParseJson,
    ::testing::Values(
        JsonCase{"Full", R"({"id":"i","name":"n","crc":4294967295,"size":-3,"time":12,"tags":["a","b"],"files":["f"]})",
                 "id:i\nname:n\ncrc:4294967295\nsize:-3\ntime:12", {"a", "b"}, {"f"}},
        JsonCase{"MissingKeysGiveEmptyValues", "{}", "id:\nname:\ncrc:0\nsize:0\ntime:0", {}, {}},
        JsonCase{"NumbersOutOfRangeOrNotNumbersGiveZero", R"({"crc":-1,"time":4294967296,"size":"abc","name":null})",
                 "id:\nname:\ncrc:0\nsize:0\ntime:0", {}, {}},
        JsonCase{"NumericTextsAndNonStrings", R"({"crc":"17","size":2.0,"id":5,"tags":[1,"x"],"files":"notalist"})",
                 "id:5\nname:\ncrc:17\nsize:2\ntime:0", {"1", "x"}, {}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ResInfoJson, AnythingButAnObjectIsLoggedAndIgnored) {
    LogCapture log;
    ResInfo res = sample();
    res.parseJson(json::parse("[1,2]"));
    res.parseJson(json());
    expectSameFields(res, sample());
    EXPECT_EQ(log.messages(VeskLogType::Error), (Strings{"Bad ResInfo json data : [1,2]", "Bad ResInfo json data : null"}));
    // The sample's JSON carries neither tags nor files, and reading it creates both lists empty.
    // The expected record therefore needs them emplaced, since an unset optional would not compare
    // equal.
    expectSameFields(ResInfo(sample().ToJson()), [] {
        ResInfo r = sample();
        r.Tags.emplace();
        r.Files.emplace();
        return r;
    }());
}

std::string nestedArrays(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

TEST(ResInfoJson, DeeplyNestedTextIsLoggedWithoutExhaustingTheStack) {
    // 80,000 levels in 160 KB: far deeper than a phone's thread stack can walk.
    const std::string text = R"({"name":"a","id":)" + nestedArrays(80'000) + "}";
    LogCapture log;
    const ResInfo res(text);
    // The name stands before the deep part of the text, yet it is not taken over: refused text
    // changes no field.
    EXPECT_EQ(res.Name, std::nullopt);
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "Bad ResInfo json data : " + text);
    EXPECT_EQ(records[0].exceptionMessage, "JSON text nested deeper than 128 levels");
}

TEST(ResInfoJson, ADeepTreeGivenAsANodeIsReadAndLoggedShortened) {
    // Built in place: copying a deep tree would recurse as deeply as the tree.
    json object = {{"name", "deep"}, {"id", json::array()}};
    json* inner = &object["id"];
    // emplace_back returns a reference to the new child, so the pointer steps one level down per
    // round. Each array receives a single child, so no later insertion moves the one pointed to.
    for (int i = 0; i < 100'000; ++i) inner = &inner->emplace_back(json::array());
    const ResInfo res(object);
    EXPECT_EQ(res.Name, "deep");
    // The first 128 levels are written out, and the array below them is shortened to "[...]".
    EXPECT_EQ(res.Id, std::string(128, '[') + "[...]" + std::string(128, ']'));

    // A reference, because copying this tree would recurse through its whole depth.
    const json& array = object["id"];
    LogCapture log;
    ResInfo other(array);
    EXPECT_EQ(log.messages(VeskLogType::Error),
              Strings{"Bad ResInfo json data : " + std::string(128, '[') + "[...]" + std::string(128, ']')});
}

TEST(ResInfoJson, FieldsThatAreNotUtf8AreWrittenWithReplacementCharacters) {
    ResInfo res;
    // None of these bytes forms a complete UTF-8 sequence: 0xFF is invalid anywhere, while 0xE9
    // and 0xC3 begin sequences that are not continued. Each one becomes EF BF BD.
    res.Id = "i\xFF";
    res.Name = "caf\xE9.png";
    res.AddTag({"t\xC3"});
    const std::string text =
        "{\"crc\":0,\"id\":\"i\xEF\xBF\xBD\",\"name\":\"caf\xEF\xBF\xBD.png\",\"size\":0,\"tags\":[\"t\xEF\xBF\xBD\"],\"time\":0}";
    EXPECT_EQ(res.ToString(), text);
    // Plain dump() would throw on invalid bytes, so this shows that ToJson already replaces them
    // in the node it returns.
    EXPECT_EQ(res.ToJson().dump(), text);
    // The text form carries the bytes as they are.
    EXPECT_EQ(ResInfo(res.ToData()).Name, "caf\xE9.png");
}

TEST(ResInfoTags, AddAndFind) {
    ResInfo res;
    // Adding an empty list must not create Tags, otherwise the optional would hold an empty list
    // here.
    res.AddTag(std::vector<std::string>{});
    EXPECT_EQ(res.Tags, std::nullopt);
    EXPECT_FALSE(res.HasTag("a"));
    res.AddTag({"a", "b"});
    // Duplicates are kept in the order they were added.
    res.AddTag({"a"});
    EXPECT_EQ(res.Tags, (Strings{"a", "b", "a"}));
    EXPECT_TRUE(res.HasTag("b"));
    EXPECT_FALSE(res.HasTag("B"));
    res.AddFile(std::vector<std::string>{});
    EXPECT_EQ(res.Files, std::nullopt);
}

TEST(ResInfoMeasure, FromDataDigestsTheBytesAndStampsNow) {
    // The clock is set in milliseconds while Time counts seconds, so 1,600,000,000,000 becomes
    // 1,600,000,000. The 100-second window below allows for time that passes before the call.
    Utils::TimeUtils::AdjustMSTime(1'600'000'000'000);
    const std::vector<std::uint8_t> abc{'a', 'b', 'c'};
    const ResInfo res = ResInfo::FromData("abc.txt", abc);
    EXPECT_EQ(res.Id, kAbcSha);
    EXPECT_EQ(res.Crc, kAbcCrc);
    EXPECT_EQ(res.Size, 3);
    EXPECT_GE(res.Time, 1'600'000'000u);
    EXPECT_LE(res.Time, 1'600'000'100u);
    EXPECT_EQ(res.Name, "abc.txt");
    EXPECT_EQ(res.Tags, std::nullopt);
}

class ResInfoFiles : public Testing::IOTestDir {};

TEST_F(ResInfoFiles, FromFileMeasuresNameSizeWriteTimeAndContent) {
    put("dir/abc.bin", "abc");
    const auto written = std::chrono::sys_seconds(std::chrono::seconds(1'500'000'000));
    // The file clock may have another epoch than the system clock, hence the conversion. Whole
    // seconds make the exact comparison of Time possible.
    fs::last_write_time(root / "dir/abc.bin", std::chrono::file_clock::from_sys(written));
    Utils::TimeUtils::AdjustMSTime(1'000); // the file's own time, not the server clock
    const ResInfo res = ResInfo::FromFile("dir/abc.bin");
    EXPECT_EQ(res.Name, "abc.bin");
    EXPECT_EQ(res.Size, 3);
    EXPECT_EQ(res.Time, 1'500'000'000u);
    EXPECT_EQ(res.Id, kAbcSha);
    EXPECT_EQ(res.Crc, kAbcCrc);
    EXPECT_EQ(res.Files, std::nullopt);
    EXPECT_THROW(ResInfo::FromFile("missing.bin"), fs::filesystem_error);
}

TEST_F(ResInfoFiles, FromAssetBundleListsTheAssetsOfItsManifest) {
    put("ui.bundle", "abc");
    // The names come from the Assets section alone, so the entry under Dependencies must not
    // appear. CRLF line ends and indented dashes are accepted, and just the last part of each path
    // is kept: "Assets/UI/Icons/a.png" gives "a.png".
    put("ui.bundle.manifest",
        "ManifestFileVersion: 0\r\nAssets:\r\n- Assets/UI/Icons/a.png\r\n  - Assets/b.prefab\nDependencies:\n- Other/x.bundle\n");
    const ResInfo res = ResInfo::FromAssetBundle("ui.bundle");
    EXPECT_EQ(res.Id, kAbcSha);
    EXPECT_EQ(res.Files, (Strings{"a.png", "b.prefab"}));

    put("lone.bundle", "x");
    LogCapture log;
    // A bundle without a manifest is still measured: the absence is logged and Files stays unset.
    EXPECT_EQ(ResInfo::FromAssetBundle("lone.bundle").Files, std::nullopt);
    EXPECT_EQ(log.messages(VeskLogType::Error), Strings{"Cannot find lone.bundle.manifest"});
}

TEST_F(ResInfoFiles, MeasureListsTheEntriesOfAnyZipBasedFile) {
    Utils::ZipUtils::Create("ui.bundle", [](Utils::ZipArchive* zip) {
        Utils::ZipUtils::Add(zip, "assets/a.png", "A");
        Utils::ZipUtils::Add(zip, "b.prefab", "B");
    });
    const ResInfo bundle = ResInfo::Measure("ui.bundle");
    EXPECT_EQ(bundle.Files, (Strings{"a.png", "b.prefab"}));
    // Measure must equal FromFile plus the entry names. Both read the same file on disk, so the
    // write time matches as well.
    expectSameFields(bundle, [] {
        ResInfo r = ResInfo::FromFile("ui.bundle");
        r.AddFile({"a.png", "b.prefab"});
        return r;
    }());
    // Passing no callback creates an archive without entries.
    Utils::ZipUtils::Create("empty.zip", nullptr);
    EXPECT_EQ(ResInfo::Measure("empty.zip").Files, std::nullopt) << "an archive without entries lists nothing";

    put("notes.zip", "not an archive");
    EXPECT_EQ(ResInfo::Measure("notes.zip").Files, std::nullopt) << "the content decides, not the name";
    // These four bytes are the signature of a zip entry header, so the file is taken for an
    // archive and fails to open as one. The plain text in notes.zip lacks the signature and is
    // measured as an ordinary file.
    put("broken.bin", std::string("PK\x03\x04") + " but nothing after");
    EXPECT_THROW(ResInfo::Measure("broken.bin"), VeskException);
    EXPECT_THROW(ResInfo::Measure("missing.bin"), fs::filesystem_error);
}

TEST_F(ResInfoFiles, FromZipListsTheEntryNames) {
    Utils::ZipUtils::Create("pack.zip", [](Utils::ZipArchive* zip) {
        Utils::ZipUtils::Add(zip, "conf/a.json", "{}");
        Utils::ZipUtils::Add(zip, "b.txt", "b");
    });
    // Taken before measuring, so that the last comparison can detect a changed byte in the
    // archive.
    const std::string before = content("pack.zip");
    const ResInfo res = ResInfo::FromZip("pack.zip");
    EXPECT_EQ(res.Files, (Strings{"a.json", "b.txt"}));
    EXPECT_EQ(res.Size, static_cast<std::int64_t>(before.size()));
    EXPECT_EQ(content("pack.zip"), before) << "measuring never rewrites the archive";
}

} // namespace
} // namespace Tech::Vesk::Data
