// vesk_fuzz_seeds DIR: writes the seed corpus of every fuzz target into
// DIR/<target>/ (and a dictionary DIR/<target>.dict where one helps), made
// with the system's own writers so that the seeds are valid by construction.
// Parts of one input are separated by 0x1E, as the targets read them.

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/AssetBundleBuilder.h"
#include "engine/AudioMixer.h"
#include "engine/Texture2D.h"
#include "lite/client_utils/ZipUtils.h"
#include "lite/data/GameDataPacket.h"
#include "lite/log/EmptyLogger.h"
#include "lite/log/Log.h"
#include "lite/persist/PersistUtils.h"

namespace fs = std::filesystem;
using namespace Tech::Vesk;

namespace {

// Being a std::string and not a literal, it lets chains such as "ab" + S + "*" compile as string
// concatenation. Text that contains this byte itself would be cut into two parts.
const std::string S = "\x1e"; // the part separator

// Copies byte for byte, zeros included, because the string is built from iterators and not from a
// C string.
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Writes the low `bytes` bytes of `value`, least significant first: le(1023, 2) gives FF 03.
// `bytes` must not exceed 8, since shifting a 64-bit value by 64 or more is undefined.
std::string le(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
    return out;
}

// Goes through GameDataPacket so that the layout follows the real writer. The result is one whole
// packet, and callers join several by plain concatenation.
std::string packet(std::int32_t sign, std::int64_t time, std::int32_t code, std::int32_t info, std::string_view payload) {
    return text(Net::GameDataPacket(sign, time, code, info, std::vector<std::uint8_t>(payload.begin(), payload.end())).ToBytes());
}

// Adds the entries in list order from inside Create's callback. Names are passed on as given,
// which lets the unzip seeds use unusual paths.
std::string zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    return text(Utils::ZipUtils::Create([&](Utils::ZipArchive* z) {
        for (const auto& [name, content] : entries) Utils::ZipUtils::Add(z, name, std::string_view(content));
    }));
}

// A seed's position in `seeds` becomes its file number. `dict` holds raw tokens that dictLine
// escapes on writing, and an empty one means that no dictionary file is made.
struct Target {
    std::vector<std::string> seeds;
    std::vector<std::string> dict;
};

// Asset bundles by the engine's builder: its bytes (mode byte 1), and its
// index and data entries as parts (mode byte 0).
void addBundle(Target& target, const Engine::AssetBundleBuilder& builder, const std::vector<Engine::BundleAsset>& assets) {
    std::string error;
    target.seeds.push_back("\x01" + text(builder.Build(error)));
    // The mode byte needs std::string(1, '\0'), because a "\0" literal converted to a string would
    // be empty. After the index come two parts for each asset: its "data/" path, then its bytes.
    std::string parts = std::string(1, '\0') + builder.IndexText();
    for (const Engine::BundleAsset& asset : assets) parts += S + "data/" + asset.sourcePath + S + text(asset.data);
    target.seeds.push_back(parts);
}

// The reverse of text(), for assets whose content is written here as a string.
std::vector<std::uint8_t> bytesOf(std::string_view t) { return {t.begin(), t.end()}; }

// Builds two bundles, one of ordinary assets and one of streamed scenes. Each gives two seeds
// through addBundle, so the target starts with four.
Target bundles() {
    Target target;
    auto image = Engine::Texture2D::Create(4, 2);
    image->SetPixel(1, 1, Engine::Color32{255, 0, 0, 255});
    const std::vector<float> samples{0.0f, 0.5f, -0.5f, 1.0f};
    // The JSON entries refer to other entries by asset name: "red" uses "tex" and "Panel" uses
    // "icon". Renaming one of those means changing the JSON too, or the seeds no longer hold
    // references that resolve inside the bundle.
    const std::vector<Engine::BundleAsset> ui{
        {"icon", "Sprite", "icon.png", image->EncodeToPNG(), Engine::Vector2{0.5f, 0.5f}, std::nullopt, 100.0f},
        {"tex", "Texture2D", "tex.png", image->EncodeToPNG(), {}, {}, {}},
        {"click", "AudioClip", "click.wav", Engine::EncodeWav(samples, 2, 22050), {}, {}, {}},
        {"notes", "TextAsset", "notes.txt", bytesOf("hello\n"), {}, {}, {}},
        {"red", "Material", "red.mat.json", bytesOf(R"({"shader": "Sprites/Default", "color": [1, 0, 0, 1], "mainTexture": {"asset": "tex"}})"), {}, {}, {}},
        {"Panel", "GameObject", "Panel.template.json",
         bytesOf(R"({"name": "Panel", "active": true, "layer": "UI", "position": [0, 0, 0], "scale": [1, 1, 1],)"
                 R"( "rect": {"anchorMin": [0.5, 0.5], "sizeDelta": [320, 120]}, "components": [{"type": "SpriteRenderer",)"
                 R"( "enabled": true, "fields": {"sprite": {"asset": "icon"}, "color": [1, 1, 1, 1], "sortingOrder": 2}}],)"
                 R"( "children": [{"name": "Corner", "position": [-150, 50, 0]}]})"),
         {}, {}, {}}};
    Engine::AssetBundleBuilder builder("ui");
    builder.AddDependency("sfx");
    std::string error;
    for (const Engine::BundleAsset& asset : ui) builder.Add(asset, error);
    addBundle(target, builder, ui);

    const std::vector<Engine::BundleAsset> scenes{{"Level1", "Scene", "Level1.scene", bytesOf("scene"), {}, {}, {}}};
    // A builder of its own, because the streamed-scenes setting belongs to the whole builder and
    // not to one asset.
    Engine::AssetBundleBuilder sceneBuilder("levels");
    sceneBuilder.SetStreamedScenes(true);
    for (const Engine::BundleAsset& asset : scenes) sceneBuilder.Add(asset, error);
    addBundle(target, sceneBuilder, scenes);
    // The JSON names keep their quotes inside the token, so that inserting one gives a complete
    // JSON string.
    target.dict = {"\"asset\"", "\"name\"", "\"type\"", "\"entry\"", "\"fields\"", "\"children\"", "\"components\"",
                   "\"pivot\"", "\"rect\"", "\"pixelsPerUnit\"", "\"streamedScenes\"", "\"Sprite\"", "\"GameObject\"",
                   "\"Material\"", "\"AudioClip\"", "\"Font\"", "\"Scene\"", "\"TextAsset\"", "\"Texture2D\"", "null", "[0, 0]"};
    return target;
}

// Each key of the returned map is used twice by main: as the name of the seed directory and as the
// stem of the dictionary file. It must therefore match the fuzz target's name.
std::map<std::string, Target> targets() {
    std::map<std::string, Target> t;
    // Used by the data_file seeds both as the key part and to write the stored data, so the two
    // agree. It holds no 0x1E byte, which would split the key part in two.
    const std::vector<std::uint8_t> key{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8};

    // Covers line breaks and doubled quotes inside quoted fields, blank rows, spaces around
    // fields, a quote left open at the end, a lone carriage return, and the byte 0xFF, which is
    // never valid UTF-8.
    t["csv"] = {{"id,name,hp\n1,Ann,7\n2,Bob,-3\n", "\"x\ny\",\"a\"\"b\"\r\n,,\r  \n", " id , name\n 7 , \"Ann\" \n",
                 "\"\"\n\n   \n\"a\"b,c\n\"open", "\xC3\xA9,\xF0\x9F\x98\x80\t,\xFF\n\ra, b ,c"},
                {"\"", "\"\"", ",", "\r\n", " ", "\n"}};
    // Stretched past the reader's buffer: 0x1F, copies / 32, filler, place, text.
    auto stretch = [&](std::uint64_t n, char filler, char place, std::string body) {
        // `filler` and `place` are appended as single chars, so a 0 becomes a real zero byte.
        // stretch(1023, 0, '\x80', ...) begins 1F FF 03 00 80. The count has two bytes, so `n`
        // must stay below 65536.
        t["csv"].seeds.push_back("\x1F" + le(n, 2) + filler + place + body);
    };
    // This call and the next differ only in the count, 1023 against 1024, and so put the same text
    // on both sides of a power of two.
    stretch(1023, 0, '\x80', "id,name\n1,Ann\n");
    stretch(1024, 0, '\x80', "id,name\n1,Ann\n");
    stretch(1280, 0, '\x40', "a,b\r\nc\n");
    stretch(1100, 3, '\x80', "\"x\",y\n");
    stretch(1200, 5, '\x00', "a,b\n");
    stretch(520, 7, '\x80', "\xC3\xA9,x\n");
    stretch(1030, 1, '\x80', " a , b \n");
    // A mode byte (even: the text follows), then the script.
    t["input_script"] = {{std::string(1, '\0') + "# A tap, then a drag.\n10      touch-down  0  540 960\n+0      touch-up    0  540 960  # later\n"
                                                   "1.5s    touch-down  0  200 300\n+10     touch-move  0  260 300\n+1      touch-up    0  260 300\n",
                          std::string(1, '\0') + "1 mouse-move 0.5 -1.5e3\n+1 mouse-down 1 2 3\n+0.25s mouse-up 1 2 3\n2 scroll -120\n"
                                                   "3\tkey-down\tReturn\n+1 key-up F12\n4 touch-cancel 31 1e-45 3.4028235e38\n",
                          std::string(1, '\0') + "\n   \n# only a comment\n0 touch-down 0 1 1\n",
                          std::string(1, '\0') + "2s key-down A\n+0s key-up A\r\n5 tuch-down 0 1 1\n"},
                         {"touch-down", "touch-move", "touch-up", "touch-cancel", "mouse-move", "mouse-down", "mouse-up", "scroll",
                          "key-down", "key-up", "Alpha0", "UpArrow", "F1", "Escape", "#", "+", "s", "e-45", "-0"}};
    t["asset_bundle"] = bundles();
    // Three parts: words split by line breaks, a mark, and the text to search. The words overlap
    // on purpose: "ab" begins "abc", and "aa" fits "aaa" at two places. The mark may be empty, and
    // the last seed mixes characters of two and four UTF-8 bytes.
    t["keywords"] = {{"ab\nabc" + S + "*" + S + "xabcab", "aa" + S + "#" + S + "aaa", "Ab\nab" + S + S + "AB ab Ab",
                      "\xF0\x9F\x98\x80\n\xC3\xA9\nx\xF0\x9F\x98\x80" + S + "!" + S + "x\xF0\x9F\x98\x80\xC3\xA9\xF0\x9F\x98\x80"},
                     {}};
    // Includes a value with a second '=', a key given twice, and an argument index far above the
    // others. In }}{{{0}}} the doubled braces stand for literal ones, so an argument of 7 would
    // give }{7}.
    t["i18n"] = {{"#title=Hello = World\n#intro\nLine one\n\nLine two\n###\n#a\nx\n#b=y\n#a=again\n",
                  "#n={0:N2} and {1,-8:F1} {2} {3:yyyy-MM-dd} {4:X} {5:P0} {6:E3}\r\n#m=}}{{{0}}}\n#bad={9}\n"
                  "#f={0:0.00;(0.00);zero} {1:#,##0.0#} {2,5}\n  # spaced = key \n###\n#\n#=x\n"},
                 {"{0}", "{1:", "}}", "{{", "#", "###", "=", ":N2", ",-5", ":yyyy", ":D3"}};
    {
        std::vector<std::string> s;
        // Mode byte 0, the double's bit pattern in eight bytes, then the format. Taking the bits
        // and not a decimal text keeps the value exact: 1234.5 is stored as 00 00 00 00 00 4A 93
        // 40.
        auto d = [&](double v, std::string f) { s.push_back(std::string(1, '\0') + le(std::bit_cast<std::uint64_t>(v), 8) + f); };
        // Mode byte 2 and a signed integer. The cast to unsigned keeps the two's complement bits,
        // so -1 becomes eight FF bytes.
        auto i = [&](std::int64_t v, std::string f) { s.push_back(std::string(1, '\2') + le(static_cast<std::uint64_t>(v), 8) + f); };
        d(1234.5, "N2");
        // A tie between 2 and 3, where the rounding rule decides the result. 0.125 with "P0" below
        // is the same case at 12.5 percent.
        d(2.5, "F0");
        // The nearest double lies just below 1.005, so rounding the exact binary value gives 1.00,
        // while rounding its shortest decimal text can give 1.01.
        d(1.005, "F2");
        d(-0.0001, "E3");
        d(0.125, "P0");
        // Needs all 17 significant digits to be read back as the same double.
        d(0.30000000000000004, "R");
        d(1e20, "G");
        // The sections are for positive, negative and zero values. This one takes the second,
        // whose parentheses replace the minus sign.
        d(-1234.5678, "#,##0.00;(#,##0.00);zero");
        d(0.5, "00.0E+0 '%' \\# %");
        d(-0.004, "C");
        i(7, "D3");
        i(-1, "X");
        i(123456789, "#,#");
        // Mode byte 1 holds a float. Its four bytes, CD CC CC 3D, are widened with zeros to eight,
        // so the format text starts at the same offset in all four modes.
        s.push_back(std::string(1, '\1') + le(std::bit_cast<std::uint32_t>(0.1f), 8) + "G9");
        // The same eight FF bytes as i(-1, "X"), but under mode byte 3 for the unsigned reading,
        // 18446744073709551615.
        s.push_back(std::string(1, '\3') + le(~0ull, 8) + "N0");
        t["number_format"] = {s, {"0", "#", ".", ",", "%", "E+0", "e-0", ";", "'", "\\", "\xE2\x80\xB0", "F", "N", "E", "P", "X", "D", "G", "R", "C"}};
    }
    // The first three decode to "ABC", "AB" and "A", one for each padding length. "A===" and
    // "AB=C" have their padding in places that the encoding does not allow.
    t["base64"] = {{"QUJD", "QUI=", "QQ==", " QU\r\nJD ", "", "A===", "AB=C", "////+++="}, {"=", "==", "+", "/"}};
    // Many values sit at a limit: -2147483648 is the lowest 32-bit integer and 2147483648 is one
    // past the highest, 1e-400 is too small for a double, 4.9e-324 is the smallest positive one,
    // and 3.4028236e38 is just above the largest float.
    t["number_text"] = {{" 42 ", "-2147483648", "2147483648", "1.5e3", "+.5", "Infinity", "-nan", "1e-400", "1,2,-3",
                         "AA", "zz", "\\u0041\\u 4 2\\u00e9", "1,000", "\xE2\x88\x9E", "4.9e-324", "3.4028236e38"},
                        {"e", "E", "+", "-", ".", "\\u", "Infinity", "NaN", ","}};
    {
        std::vector<std::string> s;
        // Eight bytes of seconds, one byte for the clock, then the format text.
        auto at = [&](std::int64_t secs, int clock, std::string f) { s.push_back(le(static_cast<std::uint64_t>(secs), 8) + static_cast<char>(clock) + f); };
        at(1700000000, 0, "yyyy/MM/dd HH:mm:ss");
        // Five more than 2^31, so the value does not fit a signed 32-bit count of seconds.
        at(2147483653, 1, "yyyyMMdd_HHmmss");
        // The last second of a day in UTC, which the 12-hour format has to show as 11:59 PM.
        at(86399, 2, "'lit' h:mm tt");
        // Read as Unix time, this is midnight at the start of a leap day in a century year.
        at(951782400, 2, "dddd, MMMM dd yyyy zzz K");
        at(1, 0, "o");
        // The last second of the year 9999 in Unix time, the end of the four-digit years.
        at(253402300799, 3, "r");
        at(1000000000, 1, "yyyyy MMM d fffffff F \\y %d");
        t["date_text"] = {s, {"yyyy", "MM", "dd", "HH", "mm", "ss", "'", "\\", "%", "fff", "zzz", "tt", "K"}};
    }
    // Gives the same field in several JSON types: crc as a number and as a string, size with a
    // fraction, id as null. The time 4294967296 is 2^32, one more than 32 bits can hold.
    t["manifest_json"] = {{"[{\"id\":\"ab\",\"name\":\"a.bundle\",\"crc\":123,\"size\":456,\"time\":1700000000,\"tags\":[\"ui\",\"boot\"]},"
                           "{\"name\":\"b\",\"files\":[\"x\"]}]",
                           "{\"name\":\"one\",\"crc\":\"77\",\"size\":-1.5,\"time\":4294967296}", "[[[[1]]]]",
                           "[{\"name\":\"a\"},{\"name\":\"a\",\"tags\":[1,null,{}]},{\"id\":null}]", "[]", "id:x"},
                          {"\"id\"", "\"name\"", "\"crc\"", "\"size\"", "\"time\"", "\"tags\"", "\"files\"", "[", "]", "{", "}", ":", ","}};
    // The size here is the lowest 64-bit integer, whose negation does not fit the type. The last
    // seed hands JSON to the text format.
    t["manifest_text"] = {{"id:abc\nname:a.bundle\ncrc:123\nsize:456\ntime:1700000000\ntags:ui,boot\nfiles:a.png,b.png",
                           "crc: abc\ncolor:red\n name : x \r\n", "tags:,\nfiles: a , b \nsize:-9223372036854775808",
                           "{\"name\":\"j\"}"},
                          {"id:", "name:", "crc:", "size:", "time:", "tags:", "files:", "\n", ","}};
    {
        // Two packets back to back, the second with negative fields, the largest 32-bit code and
        // no payload. The seeds below use them whole and cut after byte 8, so that a packet
        // arrives in pieces.
        const std::string two = packet(1, 2, 3, 4, "AB") + packet(-1, -2, 0x7FFFFFFF, 0, "");
        // The first four bytes are negative as a signed 32-bit number in either byte order. The
        // zeros bring the block to 24 bytes.
        const std::string bad = "\xFF\xFF\xFF\xF0" + std::string(20, '\0');
        t["packet"] = {{std::string(1, '\0') + "\x10" + two, std::string(1, '\0') + "\x02" + two.substr(0, 8) + S + "\x40" + two.substr(8),
                        std::string(1, '\0') + "\x08" + bad + "\x08" + two, std::string(1, '\xC9') + "\x20" + packet(5, 6, 7, 8, "too long"),
                        std::string(1, '\0') + "\xFB\x01\x02\x00\x01" + "\x10" + two},
                       {}};
    }
    t["lines_file"] = {{"\x01\x02\x03\x04\x05\x06\x00\x01" + S + "  x\r\ny" + S + "a\n  b\r\nBEGIN\nmid\nEND\n",
                        "\x02\x00\x01\x01\x03\x00\x00\x00" + S + "z" + S + "\xEF\xBB\xBF" "one\ntwo\n\xFF"},
                       {}};
    // The parts are a name, a key and the stored content. The key part is empty, or a 0x01 byte
    // followed by a full, a one-byte or an empty key. The third seed's content comes from
    // WriteData with the same name and key, so it is a real stored value.
    t["data_file"] = {{"level" + S + "\x01" + text(key) + S + "5",
                       "name" + S + S + "text",
                       "coins" + S + "\x01" + text(key) + S + text(*Utils::PersistUtils::WriteData("coins", "120\xE2\x82\xAC", key)),
                       "x" + S + "\x01" + S + "empty key", "a" + S + "\x01\x07" + S + "\x01\x02\x03"},
                      {}};
    // The explicit length 2 keeps the zero byte in the first part. "\x02" and "abc" are separate
    // literals because a hex escape takes all hex digits that follow, so "\x02abc" would be one
    // escape.
    t["save_archive"] = {{std::string("\x01\x00", 2) + S + std::string(1, '\0') + "5" + S + "\x02" "abc" + S + "\x06\xEF\xBB\xBF" "bom" + S + S +
                              "\x01\x00\x02\x05\x06\x07\x00",
                          std::string("\x00\x02", 2) + S + "\x01" "text" + S + "\x03\xFF\xFE" + S + S + "\x04\x07\x06\x00"},
                         {}};
    {
        // A key byte; start files (flags, name 0x1F bytes); an empty part;
        // operations (0 create, 1 update, 2 delete; name 0x1F text).
        auto part = [](char first, const std::string& name, const std::string& body) {
            // part(0, "level", "5") gives 00, level, 1F, 5, 1E. Since each part ends with its own
            // separator, one extra S makes the empty part that divides start files from
            // operations.
            return std::string(1, first) + name + "\x1f" + body + S;
        };
        // The first byte is a set of flags before the lone S and an operation code after it. The
        // operations include creating a name that exists already, deleting, and names with a
        // backslash, a leading dot or 120 characters.
        t["text_files"] = {{std::string(1, '\0') + part(0, "level", "5") + part(1, "coins", "x") + part(5, "coins", "y") +
                                part(9, "gems", "z") + part(0, "a\\b", "kept") + S + part(0, "level", "6") + part(1, "coins", "7") +
                                part(2, "level", "") + part(0, ".hidden", "h") + part(2, "a\\b", ""),
                            std::string(1, '\1') + part(2, "level", "\xEF\xBB\xBF" "5") + part(0, "bad", "\x01\x02") + S +
                                part(0, ".x.12.3.tmp", "refused") + part(0, "\xC3\xA9", "\xFF") + part(2, "bad", "") +
                                part(1, "level", "8") + part(0, std::string(120, 'n'), "long")},
                           {}};
        // Sixteen fixed bytes, two little-endian 64-bit words, placed before each text, which
        // therefore starts at offset 16.
        const std::string v = le(0x3FB999999999999Aull, 8) + le(0x4000000000000005ull, 8);
        // The long integer is 2^96 - 1, the largest that a 96-bit mantissa can hold.
        t["property_text"] = {{v + "42", v + " -7 ", v + "1,234.5e2", v + "true", v + "1.50", v + "Infinity", v + "0.1",
                               v + "79228162514264337593543950335", v + "-0.0000000000000000000000000001"},
                              {}};
    }
    {
        // The explicit length 4 keeps the leading zero byte. The other entries add a subdirectory,
        // an empty file and a name outside ASCII.
        const std::string z = zip({{"a.txt", "hello"}, {"dir/b.bin", std::string("\0\1\2\xFF", 4)}, {"empty", ""},
                                   {"\xC3\xA9.txt", "\xEF\xBB\xBFtext"}});
        // The dictionary holds the zip signatures for a local file header, a central directory
        // entry and the end of the central directory.
        t["zip_read"] = {{z, zip({}), zip({{"x", std::string(5000, 'x')}})}, {"PK\x03\x04", "PK\x01\x02", "PK\x05\x06"}};
        // A mode byte, then an archive. The entry names go up a level, start at the root, or hold
        // dots and backslashes; "ok" beside "../evil" shows what happens to an ordinary entry in
        // the same archive.
        t["unzip"] = {{std::string(1, '\0') + z, std::string(1, '\1') + zip({{"link/x", "through the link"}}),
                       std::string(1, '\0') + zip({{"../evil", "x"}, {"ok", "y"}}), std::string(1, '\0') + zip({{"/abs", "x"}}),
                       std::string(1, '\0') + zip({{"a/./b", "x"}, {"a/", ""}, {"a\\..\\c", "x"}})},
                      {"PK\x03\x04", "PK\x01\x02", "PK\x05\x06", "../", "/"}};
    }
    return t;
}

// A dictionary line: the token in quotes, bytes outside printable ASCII as \xNN.
std::string dictLine(std::string_view token) {
    std::string out = "\"";
    for (char c : token) {
        // Where char is signed, a byte such as 0xC3 would be negative and would be formatted with
        // a minus sign.
        const auto b = static_cast<unsigned char>(c);
        // A quote would end the token and a backslash would start an escape, so both are written
        // in hex too: the token "id" with its quotes becomes "\x22id\x22".
        if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') out += fmt::format("\\x{:02X}", b);
        else out += c;
    }
    return out + "\"\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vesk_fuzz_seeds DIR  (writes DIR/<target>/ and DIR/<target>.dict)\n");
        return 2;
    }
    // Must come before targets(), since the builders and writers called there may log.
    Logger::Log::SetAppender(std::make_shared<Logger::EmptyLogger>());
    const fs::path root = argv[1];
    for (const auto& [name, target] : targets()) {
        // Makes DIR itself as well when needed. Files from an earlier run are overwritten by
        // number, and those with higher numbers stay.
        fs::create_directories(root / name);
        // Binary mode matters where text mode would turn line feeds into CR LF and so change the
        // seed. The temporary stream closes at the end of its statement.
        for (std::size_t i = 0; i < target.seeds.size(); ++i)
            std::ofstream(root / name / fmt::format("seed-{}", i), std::ios::binary) << target.seeds[i];
        if (!target.dict.empty()) {
            // Placed beside the seed directory and not inside it, so that it is not taken for a
            // seed.
            std::ofstream dict(root / (name + ".dict"));
            for (const std::string& token : target.dict) dict << dictLine(token);
        }
    }
    return 0;
}
