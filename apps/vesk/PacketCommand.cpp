// vesk packet: the packet bodies of the game server's HTTP channel.
//   (default)  decodes a body into its packets' headers and payload texts
//   encode     builds a request body of one packet
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Cli.h"
#include "OneLine.h"
#include "lite/data/ByteBuffer.h"
#include "lite/data/GameDataPacket.h"
#include "lite/data/utils/Base64.h"
#include "lite/data/utils/DataUtils.h"

namespace Tech::Vesk::Cli {

// Converts between request bodies and packets in both directions. decode takes the body from an
// argument, a file or standard input, splits off the extra text, undoes the Base64 and lets
// cutPackets fill a Decoded, which printText or printJson then prints. Problems in the body are
// kept in Decoded instead of ending the work at once, so the packets before a broken one are still
// shown; the message and exit code 1 follow. encode goes the other way for a single packet, and
// its output can be fed back to decode.
int RunPacketCommand(Args args, std::ostream& out, std::ostream& err);

namespace {

using Net::GameDataPacket;
using nlohmann::json;

constexpr const char* kUsage =
    "usage: vesk packet [--hex] [--json] <body>\n"
    "       vesk packet [--hex] [--json] --file <file>\n"
    "       vesk packet [--hex] [--json] -          (the body on standard input)\n"
    "       vesk packet encode --sign <n> --code <n> --info <n> [--time <ms>]\n"
    "                          (--payload <text> | --file <file>) [--extra <text>]\n"
    "\n"
    "A body is the Base64 text of game data packets back to back, optionally\n"
    "followed by one space and an extra text. Several padded Base64 texts one\n"
    "after another (one per packet, as requests carry them) are accepted.\n"
    "Decoding prints each packet's header and its payload as UTF-8 text on one\n"
    "line (control characters and \\ escaped C-style), then the extra text the\n"
    "same way; --hex adds the payload bytes in hex. --json prints one JSON\n"
    "object instead: {\"packets\":[{\"length\",\"sign\",\"time\",\"code\",\"info\",\n"
    "\"text\",\"data\" (the payload in Base64)[,\"hex\"]}...],\"extra\"[,\"error\"]}.\n"
    "\n"
    "encode prints the request body of one packet with the given header, the\n"
    "payload text's UTF-8 bytes or the file's bytes, and the extra text. The\n"
    "time defaults to now (Unix milliseconds).\n";

// For a wrong command line: the message with the usage text, and exit code 2.
int usageError(std::ostream& err, const std::string& message) {
    err << "vesk packet: " << message << "\n" << kUsage;
    return 2;
}

// Also used after a partly successful decoding, when the packets that could be read are already
// printed.
int failure(std::ostream& err, const std::string& message) {
    err << "vesk packet: " << message << "\n";
    return 1;
}

/// A whole decimal integer of T's range, or none.
template <class T>
std::optional<T> integerOf(std::string_view text) {
    T value{};
    // from_chars takes neither leading white space nor a "+". "12x" stops before the end of the
    // text and "2147483648" is out of range for 32 bits; the test below turns both into none.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Binary, so payload bytes arrive unchanged. None means the file could not be opened, while an
// empty file gives an empty string.
std::optional<std::string> readFile(const std::string& filename) {
    std::ifstream in(filename, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

/// The bytes of one or more padded Base64 texts written one after another:
/// each run of "=" ends a text.
std::vector<std::uint8_t> decodeTexts(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    // In "QQ==Qg==" the first "=" is at 2 and the run ends at 4, so "QQ==" gives the byte 0x41.
    // The next round takes "Qg==" from 4 to 8 and gives 0x42.
    while (start < text.size()) {
        std::size_t end = text.find('=', start);
        // Without further padding the rest is one text. Only "=" separates texts, so an unpadded
        // one is decoded together with what follows it.
        if (end == std::string_view::npos) end = text.size();
        else end = std::min(text.find_first_not_of('=', end), text.size());
        const std::vector<std::uint8_t> part = Utils::Base64::Decode(text.substr(start, end - start));
        bytes.insert(bytes.end(), part.begin(), part.end());
        start = end;
    }
    return bytes;
}

std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    std::string hex;
    // The bytes 0x0a and 0xff give "0a ff", with no space at either end.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) hex += ' ';
        hex += fmt::format("{:02x}", bytes[i]);
    }
    return hex;
}

/// What a decoding found, printed as text or as JSON at the end.
struct Decoded {
    std::vector<GameDataPacket> packets;
    // Set as soon as the body holds a space, even when nothing follows it; none means there was no
    // space.
    std::optional<std::string> extra;
    // May be set while stopped is false, namely when only the bytes at the end are incomplete.
    std::optional<std::string> error;
    bool stopped = false; ///< a frame could not be read: the listing ends at it
};

/// Cuts every whole packet off `bytes`; a frame that cannot be read, or bytes
/// at the end that form no whole packet, set the error.
void cutPackets(const std::vector<std::uint8_t>& bytes, Decoded& found) {
    Data::ByteBuffer buffer;
    // An empty body leaves the buffer empty, which ends as zero packets without an error.
    if (!bytes.empty()) buffer.Write(bytes);
    for (;;) {
        // A bad length is reported here rather than left to From, which drops the rest.
        if (buffer.Size() >= GameDataPacket::HEADER_SIZE) {
            // The length is read through a local position, so the buffer keeps its bytes for From.
            // The size test above makes sure a whole header is there.
            std::int32_t pos = 0;
            const std::int32_t length = Utils::DataUtils::ReadInt32(buffer.Bytes(), pos, false);
            const std::int32_t max = GameDataPacket::MaxPacketLength();
            if (length < 0 || length > max) {
                // The packet's number is the count of those already cut plus one, so it matches
                // the numbering of printText.
                found.error = fmt::format("packet {0} has {1} ({2}); the {3} bytes from it on cannot be read",
                                          found.packets.size() + 1, length < 0 ? "a negative length" : "a length above the maximum",
                                          length < 0 ? fmt::format("{}", length) : fmt::format("{} > {}", length, max),
                                          buffer.Size());
                found.stopped = true;
                return;
            }
        }
        // The loop relies on From taking the packet's bytes off the buffer; when no whole packet
        // is left it gives none and the loop ends.
        auto packet = GameDataPacket::From(buffer, true);
        if (!packet) break;
        found.packets.push_back(std::move(*packet));
    }
    if (buffer.Size() > 0) {
        std::int32_t pos = 0;
        // With less than a header left only the header size can be named. Otherwise the announced
        // length is added: a header announcing 10 bytes with 4 present needs HEADER_SIZE + 10 and
        // has HEADER_SIZE + 4. The sum is made in 64 bits so that it cannot overflow.
        const std::int64_t needed = buffer.Size() < GameDataPacket::HEADER_SIZE
                                        ? GameDataPacket::HEADER_SIZE
                                        : GameDataPacket::HEADER_SIZE +
                                              static_cast<std::int64_t>(Utils::DataUtils::ReadInt32(buffer.Bytes(), pos, false));
        found.error = fmt::format("{0} bytes at the end do not form a whole packet (it needs {1})", buffer.Size(), needed);
    }
}

void printText(const Decoded& found, bool hex, std::ostream& out) {
    int count = 0;
    for (const GameDataPacket& packet : found.packets) {
        out << fmt::format("packet {0}: length {1}, sign {2}, time {3}, code {4}, info {5}\n", ++count, packet.DataSize(),
                           packet.Sign, packet.Time, packet.Code, packet.Info);
        const auto payload = packet.GetStringData();
        out << "  text: " << (payload ? OneLine(*payload) : std::string("(none)")) << "\n";
        // The size test also guards the dereference of Data, which a packet may lack.
        if (hex && packet.DataSize() > 0) out << "  hex: " << hexOf(*packet.Data) << "\n";
    }
    // After an unreadable frame neither the extra text nor a total is printed, since the total
    // would look final; the message on err closes the output instead. printJson has no such cut
    // and carries the error in its object.
    if (found.stopped) return;
    if (found.extra) out << "extra: " << OneLine(*found.extra) << "\n";
    out << count << (count == 1 ? " packet\n" : " packets\n");
}

void printJson(const Decoded& found, bool hex, std::ostream& out) {
    json packets = json::array();
    for (const GameDataPacket& packet : found.packets) {
        const std::vector<std::uint8_t> data = packet.Data.value_or(std::vector<std::uint8_t>{});
        // "text" starts as null and is replaced only when the packet gives a string, so the key is
        // present in each entry.
        json entry = {{"length", packet.DataSize()}, {"sign", packet.Sign}, {"time", packet.Time}, {"code", packet.Code},
                      {"info", packet.Info},         {"text", nullptr},       {"data", Utils::Base64::Encode(data)}};
        if (const auto text = packet.GetStringData()) entry["text"] = *text;
        if (hex) entry["hex"] = hexOf(data);
        packets.push_back(std::move(entry));
    }
    // A body without a space gives null for "extra", and one that ends in its space gives "".
    json document = {{"packets", std::move(packets)}, {"extra", found.extra ? json(*found.extra) : json(nullptr)}};
    // The key exists only on an error, so its presence alone tells a reader that the list may be
    // incomplete.
    if (found.error) document["error"] = *found.error;
    // Text that is not UTF-8 (an extra text, a file name) is shown with U+FFFD.
    out << document.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
}

int decode(Args args, std::ostream& out, std::ostream& err) {
    bool hex = false;
    bool asJson = false;
    std::optional<std::string> body;
    std::optional<std::string> file;
    bool fromInput = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--hex") {
            hex = true;
        } else if (a == "--json") {
            asJson = true;
        } else if (a == "--file") {
            // The next argument is taken as it is, so "--file -" reads a file named "-" and not
            // standard input.
            if (i + 1 >= args.size()) return usageError(err, "--file needs a file name");
            file = args[++i];
        } else if (a == "-") {
            fromInput = true;
        } else if (a.starts_with("--")) {
            return usageError(err, "unknown option '" + OneLine(a) + "'");
        } else if (body) {
            return usageError(err, "more than one body given");
        } else {
            body = a;
        }
    }
    // Counts the sources: zero and more than one are both refused. An empty body argument counts
    // as given.
    if ((body ? 1 : 0) + (file ? 1 : 0) + (fromInput ? 1 : 0) != 1)
        return usageError(err, "give the body, --file <file> or - (exactly one)");

    std::string text;
    if (body) {
        text = *body;
    } else if (file) {
        const auto content = readFile(*file);
        if (!content) return failure(err, fmt::format("cannot read '{0}'", OneLine(*file)));
        text = *content;
    } else {
        std::ostringstream content;
        content << std::cin.rdbuf();
        text = content.str();
    }
    // A file or a pipe usually ends in a line break that is no part of the body.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();

    Decoded found;
    // The first space splits the body, and later ones belong to the extra text: "QQ== a b" has the
    // extra text "a b". The extra must be copied before resize cuts it off.
    if (const auto space = text.find(' '); space != std::string::npos) {
        found.extra = text.substr(space + 1);
        text.resize(space);
    }
    try {
        // All Base64 is decoded before the first packet is cut, so one bad text anywhere means
        // that no packet is listed.
        cutPackets(decodeTexts(text), found);
    } catch (const std::invalid_argument&) {
        found.error = "the packet text is not valid Base64";
        found.stopped = true;
    }
    // Printed before the result is judged, so standard output holds what could be read even when
    // the command fails.
    if (asJson) printJson(found, hex, out);
    else printText(found, hex, out);
    return found.error ? failure(err, *found.error) : 0;
}

int encode(Args args, std::ostream& out, std::ostream& err) {
    // Each stays empty until its option is seen, which is how a missing option is told apart from
    // the value 0.
    std::optional<std::int32_t> sign, code, info;
    std::optional<std::int64_t> time;
    std::optional<std::string> payload, file, extra;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--sign" && a != "--code" && a != "--info" && a != "--time" && a != "--payload" && a != "--file" &&
            a != "--extra")
            return usageError(err, a.starts_with("--") ? "unknown option '" + OneLine(a) + "'"
                                                       : "unexpected argument '" + OneLine(a) + "'");
        // The value is taken whatever it looks like, so "--sign -5" works and a payload may start
        // with dashes. An empty payload is allowed.
        if (i + 1 >= args.size()) return usageError(err, a + " needs a value");
        const std::string& value = args[++i];
        // Stores the parsed number or none in the field it is given and tells which of the two it
        // was.
        const auto number32 = [&](std::optional<std::int32_t>& field) {
            field = integerOf<std::int32_t>(value);
            return field.has_value();
        };
        bool ok = true;
        // An option given twice overwrites its earlier value.
        if (a == "--sign") ok = number32(sign);
        else if (a == "--code") ok = number32(code);
        else if (a == "--info") ok = number32(info);
        else if (a == "--time") ok = (time = integerOf<std::int64_t>(value)).has_value();
        else if (a == "--payload") payload = value;
        else if (a == "--file") file = value;
        else extra = value;
        if (!ok)
            return usageError(err, fmt::format("{0} needs a decimal {1}-bit integer, not '{2}'", a, a == "--time" ? 64 : 32,
                                               OneLine(value)));
    }
    // Checked in this fixed order, so the first missing one is named. After the loop the three
    // numbers can be dereferenced.
    for (const auto& [option, given] : {std::pair{"--sign", sign.has_value()}, std::pair{"--code", code.has_value()},
                                        std::pair{"--info", info.has_value()}})
        if (!given) return usageError(err, std::string("encode needs ") + option);
    // Equal means both or neither were given.
    if (payload.has_value() == file.has_value()) return usageError(err, "give --payload <text> or --file <file> (exactly one)");

    std::string bytes;
    if (payload) {
        bytes = *payload;
    } else {
        const auto content = readFile(*file);
        if (!content) return failure(err, fmt::format("cannot read '{0}'", OneLine(*file)));
        bytes = *content;
    }
    // The same maximum that cutPackets enforces, so a body built here is not refused there for its
    // length. A payload of exactly the maximum passes.
    if (bytes.size() > static_cast<std::size_t>(GameDataPacket::MaxPacketLength()))
        return failure(err, fmt::format("the payload of {0} bytes is above the packet maximum of {1}", bytes.size(),
                                        GameDataPacket::MaxPacketLength()));
    // The time a client would give a packet made now, unless one is given.
    const std::int64_t stamp = time ? *time : GameDataPacket().Time;
    const GameDataPacket packet(*sign, stamp, *code, *info, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    out << Utils::Base64::Encode(packet.ToBytes());
    // An empty extra text writes no space either; with the space decode would find an empty extra
    // text instead of none.
    if (extra && !extra->empty()) out << ' ' << *extra;
    out << "\n";
    return 0;
}

} // namespace

/// `vesk packet [--hex] [--json] <body> | --file <file> | -`, `vesk packet
/// encode ...`; 0 done, 1 failed, 2 bad usage.
int RunPacketCommand(Args args, std::ostream& out, std::ostream& err) {
    // Works for empty arguments too: they fall through to decode, which asks for a body with a
    // usage error.
    if (std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; })) {
        out << kUsage;
        return 0;
    }
    // encode is recognised only in first place; after a switch, as in "--hex encode", the word is
    // taken for a body.
    if (!args.empty() && args[0] == "encode") return encode(args.subspan(1), out, err);
    return decode(args, out, err);
}

} // namespace Tech::Vesk::Cli
