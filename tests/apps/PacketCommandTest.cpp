/*
 * Checks the `vesk packet` command in both directions: decoding a Base64 body into readable lines
 * or JSON, and encoding options into such a body. Expected bodies are mostly built with
 * GameDataPacket and Base64, so the command is measured against the library's own packet format. A
 * body is one or more Base64 texts, optionally followed by a space and an extra text. Exit code 1
 * means that the data or a file failed, with the packets before the fault still printed, while 2
 * means bad arguments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CommandList.h"
#include "apps/CommandRun.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/GameDataPacket.h"
#include "lite/data/utils/Base64.h"
#include "lite/data/utils/IOTestDir.h"

namespace Tech::Vesk::Cli {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Net::GameDataPacket;
using Utils::Base64;

using Testing::Result;

// Runs the packet command with these arguments and hands back its exit code, stdout and stderr.
Result run(std::vector<std::string> args) { return Testing::RunCommand(RunPacketCommand, args); }

// The bytes of one packet as the library writes them. The length is not a parameter because it
// follows from the text: "ok" gives a header of 24 bytes plus 2, so 26 in all. A string_view keeps
// zero bytes inside the text.
Bytes packet(std::int32_t sign, std::int64_t time, std::int32_t code, std::int32_t info, std::string_view text) {
    return GameDataPacket(sign, time, code, info, Bytes(text.begin(), text.end())).ToBytes();
}

// Cuts a packet short to imitate a body that ends too early. `n` should not exceed the size, since
// resize would then append zeros instead of cutting.
Bytes firstBytes(Bytes bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
}

// Joins raw bytes before they are encoded, which gives one Base64 text with several packets.
// Joining encoded strings instead gives several texts, and the tests cover both forms.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PacketCommand, DecodesOnePacket) {
    // Length 2, sign 1, time 2, code 3, info 4, payload "AB".
    const Result r = run({"AAAAAgAAAAEAAAAAAAAAAgAAAAMAAAAEQUI="});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "packet 1: length 2, sign 1, time 2, code 3, info 4\n  text: AB\n1 packet\n");
    EXPECT_EQ(r.err, "");
}

TEST(PacketCommand, DecodesPacketsBackToBackAndTheExtraText) {
    // Two packets share one Base64 text here. The second has a negative sign and no payload, which
    // prints as "(none)" so that it differs from a payload that merely looks blank.
    const std::string body =
        Base64::Encode(concat(packet(0, 1703275136000, 7, 0, "{\"a\":1}"), packet(-5, 200, 8, 9, ""))) + " extra text";
    const Result r = run({body});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "packet 1: length 7, sign 0, time 1703275136000, code 7, info 0\n  text: {\"a\":1}\n"
              "packet 2: length 0, sign -5, time 200, code 8, info 9\n  text: (none)\n"
              "extra: extra text\n2 packets\n");
}

TEST(PacketCommand, AcceptsOnePaddedTextPerPacket) {
    const std::string body = Base64::Encode(packet(0, 1, 1, 0, "x")) + Base64::Encode(packet(0, 2, 2, 0, "yz")) +
                             Base64::Encode(packet(0, 3, 3, 0, "abc"));
    // Guards the test's own input. The packets take 25, 26 and 27 bytes, so the first two texts
    // end in padding, and the next text starts with "A" because the top bytes of its length are
    // zero. Without padding in the middle the test would prove nothing.
    ASSERT_NE(body.find("=A"), std::string::npos) << "padding between the texts";
    const Result r = run({body});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "packet 1: length 1, sign 0, time 1, code 1, info 0\n  text: x\n"
              "packet 2: length 2, sign 0, time 2, code 2, info 0\n  text: yz\n"
              "packet 3: length 3, sign 0, time 3, code 3, info 0\n  text: abc\n3 packets\n");
}

TEST(PacketCommand, HexShowsThePayloadBytes) {
    const Result r = run({"--hex", Base64::Encode(packet(0, 3, 3, 0, std::string("\xFF\x00", 2)))});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "packet 1: length 2, sign 0, time 3, code 3, info 0\n  text: \xEF\xBF\xBD\\x00\n  hex: ff 00\n1 packet\n");
}

TEST(PacketCommand, KeepsEachPayloadOnOneLine) {
    // A payload must not be able to start a new output line, so control characters are escaped.
    // The backslash is doubled too, otherwise a literal \n in the payload would look like an
    // escaped line break. Length 9 counts the bytes before escaping.
    const Result r = run({Base64::Encode(packet(0, 3, 3, 0, "a\nb\r\tc\\d\x7F"))});
    EXPECT_EQ(r.out, "packet 1: length 9, sign 0, time 3, code 3, info 0\n  text: a\\nb\\r\\tc\\\\d\\x7f\n1 packet\n");
}

TEST(PacketCommand, KeepsTheExtraTextOnOneLine) {
    // Line breaks and tabs are escaped as in a payload, but a byte that is not UTF-8 appears as
    // \xff here, where the payload's text line shows U+FFFD.
    const Result r = run({Base64::Encode(packet(0, 3, 3, 0, "x")) + " first\nsecond\r\n\tthird \xFF"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "packet 1: length 1, sign 0, time 3, code 3, info 0\n  text: x\nextra: first\\nsecond\\r\\n\\tthird \\xff\n1 packet\n");
}

TEST(PacketCommand, JsonGivesEveryFieldAndThePayloadLosslessly) {
    // Mixes both ways of joining: the first text holds two packets and the second holds one,
    // followed by the extra text.
    const std::string body = Base64::Encode(concat(packet(-5, 1703275136000, 7, 9, "{\"a\":1}\n"), packet(0, 2, 8, 0, ""))) +
                             Base64::Encode(GameDataPacket(1, 3, 4, 5, Bytes{0xFF, 0x00}).ToBytes()) + " x\ny";
    const Result r = run({"--json", "--hex", body});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
    // Both sides are parsed, so key order and spacing do not matter. `text` is lossy for bytes
    // that are not UTF-8, as the third packet shows, while `data` keeps them exactly in Base64. An
    // empty payload has null as its text but an empty string as its data.
    EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(R"({"packets":[
        {"length":8,"sign":-5,"time":1703275136000,"code":7,"info":9,"text":"{\"a\":1}\n","data":"eyJhIjoxfQo=","hex":"7b 22 61 22 3a 31 7d 0a"},
        {"length":0,"sign":0,"time":2,"code":8,"info":0,"text":null,"data":"","hex":""},
        {"length":2,"sign":1,"time":3,"code":4,"info":5,"text":"\ufffd\u0000","data":"/wA=","hex":"ff 00"}],
        "extra":"x\ny"})"));
    // An empty body is valid JSON output with no packets, and an absent extra text is null rather
    // than an empty string.
    EXPECT_EQ(nlohmann::json::parse(run({"--json", ""}).out), nlohmann::json::parse(R"({"packets":[],"extra":null})"));
}

TEST(PacketCommand, JsonOfABodyThatFailsCarriesTheErrorToo) {
    // One whole packet is followed by 10 zero bytes, too few for a header of 24. The JSON still
    // has to carry the good packet and the extra text next to the error.
    const Result r = run({"--json", Base64::Encode(concat(packet(0, 1, 1, 0, "ok"), Bytes(10, 0))) + " \xFF"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "vesk packet: 10 bytes at the end do not form a whole packet (it needs 24)\n");
    const auto document = nlohmann::json::parse(r.out);
    EXPECT_EQ(document["packets"].size(), 1u);
    EXPECT_EQ(document["extra"], "\xEF\xBF\xBD") << "text that is not UTF-8 shows U+FFFD";
    EXPECT_EQ(document["error"], "10 bytes at the end do not form a whole packet (it needs 24)");
    // Invalid Base64 leaves nothing to list, yet stdout must remain a complete JSON document for a
    // program that reads it.
    const Result bad = run({"--json", "AA!A"});
    EXPECT_EQ(nlohmann::json::parse(bad.out),
              nlohmann::json::parse(R"({"packets":[],"extra":null,"error":"the packet text is not valid Base64"})"));
}

TEST(PacketCommand, EncodeBuildsTheRequestBodyThatDecodes) {
    const Result r = run({"encode", "--sign", "1", "--code", "3", "--info", "4", "--time", "2", "--payload", "AB"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "AAAAAgAAAAEAAAAAAAAAAgAAAAMAAAAEQUI=\n");
    // The lowest 32-bit value and negative numbers have to be taken as values, although they begin
    // with a dash like an option. An empty payload is allowed when it is given explicitly.
    const Result extra = run({"encode", "--sign", "-1", "--code", "-2147483648", "--info", "0", "--time", "-9", "--payload", "",
                              "--extra", "more text"});
    ASSERT_EQ(extra.code, 0) << extra.err;
    std::string body = extra.out;
    // Removes the line break that ends the output. Left in place, it would count as part of the
    // extra text and be printed as \n.
    body.pop_back();
    EXPECT_EQ(run({body}).out, "packet 1: length 0, sign -1, time -9, code -2147483648, info 0\n  text: (none)\nextra: more text\n1 packet\n");
    // Not even the separating space may be written, so the result equals a body without an extra
    // text.
    EXPECT_EQ(run({"encode", "--sign", "0", "--code", "0", "--info", "0", "--time", "0", "--payload", "x", "--extra", ""}).out,
              Base64::Encode(packet(0, 0, 0, 0, "x")) + "\n")
        << "an empty extra text adds nothing";
}

TEST(PacketCommand, EncodeStampsNowWithoutATime) {
    // Reading the clock before and after the run brackets the stamp, so the test needs no fixed
    // time. The upper bound leaves one unit of slack.
    const std::int64_t before = Utils::TimeUtils::GetMSTimeStamp();
    const Result r = run({"encode", "--sign", "0", "--code", "5", "--info", "6", "--payload", "p"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Bytes bytes = Base64::Decode(r.out.substr(0, r.out.size() - 1));
    Data::ByteBuffer buffer(bytes);
    const auto decoded = GameDataPacket::From(buffer, true);
    ASSERT_TRUE(decoded);
    EXPECT_GE(decoded->Time, before);
    EXPECT_LE(decoded->Time, Utils::TimeUtils::GetMSTimeStamp() + 1);
    EXPECT_EQ(decoded->Code, 5);
}

// Adds a test directory whose files the command finds by the same relative names that `put` uses.
class PacketCommandFile : public Testing::IOTestDir {};

TEST_F(PacketCommandFile, EncodeTakesThePayloadBytesOfAFile) {
    // A zero byte, a byte that is not UTF-8 and a final line break: all three must reach the
    // packet unchanged, so the payload file cannot be read as a C string or trimmed.
    put("payload.bin", std::string("\x00\xFF\n", 3));
    const Result r = run({"encode", "--sign", "0", "--code", "1", "--info", "0", "--time", "7", "--file", "payload.bin"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Base64::Encode(GameDataPacket(0, 7, 1, 0, Bytes{0x00, 0xFF, '\n'}).ToBytes()) + "\n");
    const Result missing = run({"encode", "--sign", "0", "--code", "1", "--info", "0", "--file", "none.bin"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "vesk packet: cannot read 'none.bin'\n");
}

TEST_F(PacketCommandFile, EncodeRefusesAPayloadAboveThePacketMaximum) {
    // The limit is static state shared by the whole process. It is put back right after the run,
    // since other tests rely on the default, such as the failure case that expects 16777216.
    GameDataPacket::MaxPacketLength(4);
    const Result r = run({"encode", "--sign", "0", "--code", "1", "--info", "0", "--payload", "12345"});
    GameDataPacket::MaxPacketLength(GameDataPacket::DEFAULT_MAX_PACKET_LENGTH);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vesk packet: the payload of 5 bytes is above the packet maximum of 4\n");
}

TEST_F(PacketCommandFile, ReadsTheBodyFromAFileWithoutItsLineBreak) {
    // Unlike a payload file, a body file loses its trailing line break. Otherwise the break would
    // be handed on to the Base64 decoder.
    put("body.txt", Base64::Encode(packet(1, 2, 3, 4, "hi")) + "\r\n");
    const Result r = run({"--file", "body.txt"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "packet 1: length 2, sign 1, time 2, code 3, info 4\n  text: hi\n1 packet\n");
    EXPECT_EQ(run({"--file", "missing.txt"}).err, "vesk packet: cannot read 'missing.txt'\n");
}

// One damaged body with the complete stdout and stderr it must produce.
struct Failure {
    const char* name;
    std::string body;
    std::string out;
    std::string err;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of dumping
// the struct.
void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

class PacketCommandFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(PacketCommandFailure, PrintsWhatItCanAndExitsWith1) {
    const Result r = run({GetParam().body});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, GetParam().err);
}

const std::string kOkPacket = "packet 1: length 2, sign 0, time 1, code 1, info 0\n  text: ok\n";

// A tail that is too short still ends with the packet count, while a length that cannot be used
// stops the reading and omits it. The needed size is the header plus the payload: 24 + 5 = 29 for
// the packet cut to 27 bytes. In the last two cases 4 length bytes and 25 fillers make 29, enough
// for a header, so the length itself is the fault. NotBase64 prints no packet because the text is
// rejected as a whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketCommandFailure,
    ::testing::Values(
        Failure{"NotBase64", "AAAA!!!!", "", "vesk packet: the packet text is not valid Base64\n"},
        Failure{"ShortHeaderAtTheEnd", Base64::Encode(concat(packet(0, 1, 1, 0, "ok"), Bytes(10, 0))), kOkPacket + "1 packet\n",
                "vesk packet: 10 bytes at the end do not form a whole packet (it needs 24)\n"},
        Failure{"PayloadMissingAtTheEnd", Base64::Encode(concat(packet(0, 1, 1, 0, "ok"), firstBytes(packet(0, 2, 2, 0, "12345"), 27))),
                kOkPacket + "1 packet\n", "vesk packet: 27 bytes at the end do not form a whole packet (it needs 29)\n"},
        Failure{"NegativeLength",
                Base64::Encode(concat(concat(packet(0, 1, 1, 0, "ok"), Bytes{0xFF, 0xFF, 0xFF, 0xFF}), Bytes(25, 1))), kOkPacket,
                "vesk packet: packet 2 has a negative length (-1); the 29 bytes from it on cannot be read\n"},
        Failure{"LengthAboveTheMaximum",
                Base64::Encode(concat(concat(packet(0, 1, 1, 0, "ok"), Bytes{0x7F, 0xFF, 0xFF, 0xFF}), Bytes(25, 1))), kOkPacket,
                "vesk packet: packet 2 has a length above the maximum (2147483647 > 16777216); the 29 bytes from it on cannot be "
                "read\n"}),
    [](const auto& tp) { return std::string(tp.param.name); });

using Testing::Usage;

class PacketCommandUsage : public ::testing::TestWithParam<Usage> {};

// Wrong arguments must leave stdout empty, so that a script reading it never takes the usage text
// for a result. The first line of stderr names the problem and the usage follows.
TEST_P(PacketCommandUsage, BadUsageExitsWith2AndTheUsage) {
    const Result r = run(GetParam().args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), GetParam().firstLine);
    EXPECT_NE(r.err.find("usage: vesk packet"), std::string::npos);
}

// The numbers are checked strictly: "1x" is refused for the character after its digits, and
// 2147483648 is one above the largest signed 32-bit value. Options belong to one direction only,
// so --hex, which decoding accepts, is unknown to encode.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketCommandUsage,
    ::testing::Values(Usage{"Nothing", {}, "vesk packet: give the body, --file <file> or - (exactly one)"},
                      Usage{"BodyAndFile", {"AAAA", "--file", "f"}, "vesk packet: give the body, --file <file> or - (exactly one)"},
                      Usage{"TwoBodies", {"AAAA", "BBBB"}, "vesk packet: more than one body given"},
                      Usage{"FileWithoutName", {"--file"}, "vesk packet: --file needs a file name"},
                      Usage{"UnknownOption", {"--yaml", "AAAA"}, "vesk packet: unknown option '--yaml'"},
                      Usage{"EncodeWithoutSign", {"encode", "--code", "1", "--info", "2", "--payload", "x"},
                            "vesk packet: encode needs --sign"},
                      Usage{"EncodeWithoutInfo", {"encode", "--sign", "0", "--code", "1", "--payload", "x"},
                            "vesk packet: encode needs --info"},
                      Usage{"EncodeCodeNotANumber", {"encode", "--sign", "0", "--code", "1x", "--info", "2", "--payload", "x"},
                            "vesk packet: --code needs a decimal 32-bit integer, not '1x'"},
                      Usage{"EncodeSignTooLarge", {"encode", "--sign", "2147483648", "--code", "1", "--info", "2", "--payload", "x"},
                            "vesk packet: --sign needs a decimal 32-bit integer, not '2147483648'"},
                      Usage{"EncodeTimeNotANumber", {"encode", "--sign", "0", "--code", "1", "--info", "2", "--time", "now", "--payload", "x"},
                            "vesk packet: --time needs a decimal 64-bit integer, not 'now'"},
                      Usage{"EncodePayloadAndFile", {"encode", "--sign", "0", "--code", "1", "--info", "2", "--payload", "x", "--file", "f"},
                            "vesk packet: give --payload <text> or --file <file> (exactly one)"},
                      Usage{"EncodeNoPayload", {"encode", "--sign", "0", "--code", "1", "--info", "2"},
                            "vesk packet: give --payload <text> or --file <file> (exactly one)"},
                      Usage{"EncodeValueMissing", {"encode", "--sign"}, "vesk packet: --sign needs a value"},
                      Usage{"EncodeUnknownOption", {"encode", "--hex"}, "vesk packet: unknown option '--hex'"},
                      Usage{"EncodeStrayArgument", {"encode", "AAAA"}, "vesk packet: unexpected argument 'AAAA'"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(PacketCommand, HelpAndAnEmptyBody) {
    const Result help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    // A search limited to position 0 tests that the output starts with the usage.
    EXPECT_EQ(help.out.rfind("usage: vesk packet", 0), 0u);
    // An empty argument is a body with zero packets and succeeds, whereas no argument at all is a
    // usage error.
    const Result empty = run({""});
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.out, "0 packets\n");
}

} // namespace
} // namespace Tech::Vesk::Cli
