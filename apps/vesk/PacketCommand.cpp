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

#include "CommandLine.h"
#include "CommandList.h"
#include "OneLine.h"
#include "PacketText.h"
#include "lite/data/ByteBuffer.h"
#include "lite/data/GameDataPacket.h"
#include "lite/data/utils/Base64.h"
#include "lite/data/utils/DataUtils.h"

namespace Tech::Vesk::Cli {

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

/// A whole decimal integer of T's range, or none.
template <class T>
std::optional<T> integerOf(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> readFile(const std::string& filename) {
    std::ifstream in(filename, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    std::string hex;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) hex += ' ';
        hex += fmt::format("{:02x}", bytes[i]);
    }
    return hex;
}

/// What a decoding found, printed as text or as JSON at the end.
struct Decoded {
    std::vector<GameDataPacket> packets;
    std::optional<std::string> extra;
    std::optional<std::string> error;
    bool stopped = false; ///< a frame could not be read: the listing ends at it
};

/// Cuts every whole packet off `bytes`; a frame that cannot be read, or bytes
/// at the end that form no whole packet, set the error.
void cutPackets(const std::vector<std::uint8_t>& bytes, Decoded& found) {
    Data::ByteBuffer buffer;
    if (!bytes.empty()) buffer.Write(bytes);
    for (;;) {
        // A bad length is reported here rather than left to From, which drops the rest.
        if (buffer.Size() >= GameDataPacket::HEADER_SIZE) {
            std::int32_t pos = 0;
            const std::int32_t length = Utils::DataUtils::ReadInt32(buffer.Bytes(), pos, false);
            const std::int32_t max = GameDataPacket::MaxPacketLength();
            if (length < 0 || length > max) {
                found.error = fmt::format("packet {0} has {1} ({2}); the {3} bytes from it on cannot be read",
                                          found.packets.size() + 1, length < 0 ? "a negative length" : "a length above the maximum",
                                          length < 0 ? fmt::format("{}", length) : fmt::format("{} > {}", length, max),
                                          buffer.Size());
                found.stopped = true;
                return;
            }
        }
        auto packet = GameDataPacket::From(buffer, true);
        if (!packet) break;
        found.packets.push_back(std::move(*packet));
    }
    if (buffer.Size() > 0) {
        std::int32_t pos = 0;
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
        if (hex && packet.DataSize() > 0) out << "  hex: " << hexOf(*packet.Data) << "\n";
    }
    if (found.stopped) return;
    if (found.extra) out << "extra: " << OneLine(*found.extra) << "\n";
    out << count << (count == 1 ? " packet\n" : " packets\n");
}

void printJson(const Decoded& found, bool hex, std::ostream& out) {
    json packets = json::array();
    for (const GameDataPacket& packet : found.packets) {
        const std::vector<std::uint8_t> data = packet.Data.value_or(std::vector<std::uint8_t>{});
        json entry = {{"length", packet.DataSize()}, {"sign", packet.Sign}, {"time", packet.Time}, {"code", packet.Code},
                      {"info", packet.Info},         {"text", nullptr},       {"data", Utils::Base64::Encode(data)}};
        if (const auto text = packet.GetStringData()) entry["text"] = *text;
        if (hex) entry["hex"] = hexOf(data);
        packets.push_back(std::move(entry));
    }
    json document = {{"packets", std::move(packets)}, {"extra", found.extra ? json(*found.extra) : json(nullptr)}};
    if (found.error) document["error"] = *found.error;
    // Text that is not UTF-8 (an extra text, a file name) is shown with U+FFFD.
    out << document.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
}

struct DecodeOptions {
    bool hex = false;
    bool json = false;
    std::optional<std::string> file;
};

/// Decodes the body given as a word, in --file or ("-") on standard input.
int decode(Args words, const DecodeOptions& o, const Io& io) {
    std::optional<std::string> body;
    bool fromInput = false;
    for (const std::string& word : words) {
        if (word == "-") fromInput = true;
        else if (body) return io.BadUsage("more than one body given");
        else body = word;
    }
    if ((body ? 1 : 0) + (o.file ? 1 : 0) + (fromInput ? 1 : 0) != 1)
        return io.BadUsage("give the body, --file <file> or - (exactly one)");

    std::string text;
    if (body) {
        text = *body;
    } else if (o.file) {
        const auto content = readFile(*o.file);
        if (!content) return io.Failed(fmt::format("cannot read '{0}'", OneLine(*o.file)));
        text = *content;
    } else {
        std::ostringstream content;
        content << std::cin.rdbuf();
        text = content.str();
    }
    // A file or a pipe usually ends in a line break that is no part of the body.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();

    Decoded found;
    const PacketBody split = SplitPacketBody(text);
    found.extra = split.extra;
    try {
        cutPackets(DecodePacketText(split.packets), found);
    } catch (const std::invalid_argument&) {
        found.error = "the packet text is not valid Base64";
        found.stopped = true;
    }
    if (o.json) printJson(found, o.hex, io.out);
    else printText(found, o.hex, io.out);
    return found.error ? io.Failed(*found.error) : kDone;
}

struct EncodeOptions {
    std::optional<std::int32_t> sign, code, info;
    std::optional<std::int64_t> time;
    std::optional<std::string> payload, file, extra;
};

int encode(Args words, const EncodeOptions& o, const Io& io) {
    if (!words.empty()) return io.BadUsage("unexpected argument '" + OneLine(words[0]) + "'");
    for (const auto& [option, given] : {std::pair{"--sign", o.sign.has_value()}, std::pair{"--code", o.code.has_value()},
                                        std::pair{"--info", o.info.has_value()}})
        if (!given) return io.BadUsage(std::string("encode needs ") + option);
    if (o.payload.has_value() == o.file.has_value()) return io.BadUsage("give --payload <text> or --file <file> (exactly one)");

    std::string bytes;
    if (o.payload) {
        bytes = *o.payload;
    } else {
        const auto content = readFile(*o.file);
        if (!content) return io.Failed(fmt::format("cannot read '{0}'", OneLine(*o.file)));
        bytes = *content;
    }
    if (bytes.size() > static_cast<std::size_t>(GameDataPacket::MaxPacketLength()))
        return io.Failed(fmt::format("the payload of {0} bytes is above the packet maximum of {1}", bytes.size(),
                                        GameDataPacket::MaxPacketLength()));
    // The time a client would give a packet made now, unless one is given.
    const std::int64_t stamp = o.time ? *o.time : GameDataPacket().Time;
    const GameDataPacket packet(*o.sign, stamp, *o.code, *o.info, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    io.out << Utils::Base64::Encode(packet.ToBytes());
    if (o.extra && !o.extra->empty()) io.out << ' ' << *o.extra;
    io.out << "\n";
    return kDone;
}

/// Declares the option `name`, read as a whole decimal integer of T's range into `into`.
template <class T>
void integerOption(CLI::App& app, const std::string& name, std::optional<T>& into) {
    app.add_option_function<std::string>(name, [&into, name](const std::string& value) {
        into = integerOf<T>(value);
        if (!into)
            throw CLI::ValidationError(fmt::format("{0} needs a decimal {1}-bit integer, not '{2}'", name, 8 * sizeof(T), OneLine(value)));
    });
}

int run(CommandLine& line) {
    DecodeOptions d;
    CLI::App& decoding = line.Main([&](Args words, const Io& io) { return decode(words, d, io); });
    decoding.add_flag("--hex", d.hex);
    decoding.add_flag("--json", d.json);
    line.Needs(decoding.add_option("--file", d.file), "a file name");
    EncodeOptions e;
    CLI::App& encoding = line.Action("encode", [&](Args words, const Io& io) { return encode(words, e, io); });
    integerOption(encoding, "--sign", e.sign);
    integerOption(encoding, "--code", e.code);
    integerOption(encoding, "--info", e.info);
    integerOption(encoding, "--time", e.time);
    encoding.add_option("--payload", e.payload);
    encoding.add_option("--file", e.file);
    encoding.add_option("--extra", e.extra);
    return line.Run();
}

} // namespace

const Command kPacketCommand{"packet", "decode a Base64 packet body into its packets, or encode one", kUsage,
                             "vesk packet: ", run};

} // namespace Tech::Vesk::Cli
