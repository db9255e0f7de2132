#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CommandList.h"
#include "apps/CommandRun.h"
#include "lite/data/utils/Base64.h"
#include "lite/data/GameDataPacket.h"
#include "lite/data/utils/IOTestDir.h"

namespace Tech::Vesk::Cli {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Net::GameDataPacket;
using Utils::Base64;

using Testing::Result;

Result run(std::vector<std::string> args) { return Testing::RunCommand(RunPacketCommand, args); }

Bytes packet(std::int32_t sign, std::int64_t time, std::int32_t code, std::int32_t info, std::string_view text) {
    return GameDataPacket(sign, time, code, info, Bytes(text.begin(), text.end())).ToBytes();
}

Bytes firstBytes(Bytes bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
}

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
    const Result r = run({Base64::Encode(packet(0, 3, 3, 0, "a\nb\r\tc\\d\x7F"))});
    EXPECT_EQ(r.out, "packet 1: length 9, sign 0, time 3, code 3, info 0\n  text: a\\nb\\r\\tc\\\\d\\x7f\n1 packet\n");
}

class PacketCommandFile : public Testing::IOTestDir {};

TEST_F(PacketCommandFile, ReadsTheBodyFromAFileWithoutItsLineBreak) {
    put("body.txt", Base64::Encode(packet(1, 2, 3, 4, "hi")) + "\r\n");
    const Result r = run({"--file", "body.txt"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "packet 1: length 2, sign 1, time 2, code 3, info 4\n  text: hi\n1 packet\n");
    EXPECT_EQ(run({"--file", "missing.txt"}).err, "vesk packet: cannot read 'missing.txt'\n");
}

struct Failure {
    const char* name;
    std::string body;
    std::string out;
    std::string err;
};

void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

class PacketCommandFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(PacketCommandFailure, PrintsWhatItCanAndExitsWith1) {
    const Result r = run({GetParam().body});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, GetParam().err);
}

const std::string kOkPacket = "packet 1: length 2, sign 0, time 1, code 1, info 0\n  text: ok\n";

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
                "vesk packet: packet 2 has a negative length (-1); the 29 bytes from it on cannot be read\n"}),
    [](const auto& tp) { return std::string(tp.param.name); });

using Testing::Usage;

class PacketCommandUsage : public ::testing::TestWithParam<Usage> {};

TEST_P(PacketCommandUsage, BadUsageExitsWith2AndTheUsage) {
    const Result r = run(GetParam().args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), GetParam().firstLine);
    EXPECT_NE(r.err.find("usage: vesk packet"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PacketCommandUsage,
    ::testing::Values(Usage{"Nothing", {}, "vesk packet: give the body, --file <file> or - (exactly one)"},
                      Usage{"BodyAndFile", {"AAAA", "--file", "f"}, "vesk packet: give the body, --file <file> or - (exactly one)"},
                      Usage{"TwoBodies", {"AAAA", "BBBB"}, "vesk packet: more than one body given"},
                      Usage{"FileWithoutName", {"--file"}, "vesk packet: --file needs a file name"},
                      Usage{"UnknownOption", {"--json", "AAAA"}, "vesk packet: unknown option '--json'"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(PacketCommand, HelpAndAnEmptyBody) {
    const Result help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: vesk packet", 0), 0u);
    const Result empty = run({""});
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.out, "0 packets\n");
}

} // namespace
} // namespace Tech::Vesk::Cli
