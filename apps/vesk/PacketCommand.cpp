// vesk packet: decodes a packet body of the game server's HTTP channel into
// its packets' headers and payload texts.
#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Cli.h"
#include "lite/data/utils/Base64.h"
#include "lite/data/ByteBuffer.h"
#include "lite/data/GameDataPacket.h"
#include "lite/data/utils/DataUtils.h"

namespace Tech::Vesk::Cli {

int RunPacketCommand(Args args, std::ostream& out, std::ostream& err);

namespace {

using Net::GameDataPacket;

constexpr const char* kUsage =
    "usage: vesk packet [--hex] <body>\n"
    "       vesk packet [--hex] --file <file>\n"
    "       vesk packet [--hex] -            (the body on standard input)\n"
    "\n"
    "A body is the Base64 text of game data packets back to back, optionally\n"
    "followed by one space and an extra text. Several padded Base64 texts one\n"
    "after another (one per packet, as requests carry them) are accepted.\n"
    "Prints each packet's header and its payload as UTF-8 text on one line\n"
    "(control characters and \\ escaped C-style); --hex adds the payload\n"
    "bytes in hex.\n";

int usageError(std::ostream& err, const std::string& message) {
    err << "vesk packet: " << message << "\n" << kUsage;
    return 2;
}

int failure(std::ostream& err, const std::string& message) {
    err << "vesk packet: " << message << "\n";
    return 1;
}

/// The bytes of one or more padded Base64 texts written one after another:
/// each run of "=" ends a text.
std::vector<std::uint8_t> decodeTexts(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('=', start);
        if (end == std::string_view::npos) end = text.size();
        else end = std::min(text.find_first_not_of('=', end), text.size());
        const std::vector<std::uint8_t> part = Utils::Base64::Decode(text.substr(start, end - start));
        bytes.insert(bytes.end(), part.begin(), part.end());
        start = end;
    }
    return bytes;
}

/// `text` on one line: control characters as \n, \r, \t, \\ and \xHH.
std::string escaped(std::string_view text) {
    std::string line;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') line += "\\n";
        else if (c == '\r') line += "\\r";
        else if (c == '\t') line += "\\t";
        else if (c == '\\') line += "\\\\";
        else if (u < 0x20 || u == 0x7F) line += fmt::format("\\x{:02x}", u);
        else line += c;
    }
    return line;
}

std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    std::string hex;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) hex += ' ';
        hex += fmt::format("{:02x}", bytes[i]);
    }
    return hex;
}

} // namespace

/// `vesk packet [--hex] <body> | --file <file> | -`; 0 done, 1 failed, 2 bad usage.
int RunPacketCommand(Args args, std::ostream& out, std::ostream& err) {
    bool hex = false;
    std::optional<std::string> body;
    std::optional<std::string> file;
    bool fromInput = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
        if (a == "--hex") {
            hex = true;
        } else if (a == "--file") {
            if (i + 1 >= args.size()) return usageError(err, "--file needs a file name");
            file = args[++i];
        } else if (a == "-") {
            fromInput = true;
        } else if (a.starts_with("--")) {
            return usageError(err, "unknown option '" + a + "'");
        } else if (body) {
            return usageError(err, "more than one body given");
        } else {
            body = a;
        }
    }
    if ((body ? 1 : 0) + (file ? 1 : 0) + (fromInput ? 1 : 0) != 1)
        return usageError(err, "give the body, --file <file> or - (exactly one)");

    std::string text;
    if (body) {
        text = *body;
    } else if (file) {
        std::ifstream in(*file, std::ios::binary);
        if (!in) return failure(err, "cannot read '" + *file + "'");
        std::ostringstream content;
        content << in.rdbuf();
        text = content.str();
    } else {
        std::ostringstream content;
        content << std::cin.rdbuf();
        text = content.str();
    }
    // A file or a pipe usually ends in a line break that is no part of the body.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();

    std::optional<std::string> extra;
    if (const auto space = text.find(' '); space != std::string::npos) {
        extra = text.substr(space + 1);
        text.resize(space);
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = decodeTexts(text);
    } catch (const std::invalid_argument&) {
        return failure(err, "the packet text is not valid Base64");
    }

    Data::ByteBuffer buffer;
    if (!bytes.empty()) buffer.Write(bytes);
    int count = 0;
    for (;;) {
        // A negative length is reported here rather than left to From, which drops the rest.
        if (buffer.Size() >= GameDataPacket::HEADER_SIZE) {
            std::int32_t pos = 0;
            const std::int32_t length = Utils::DataUtils::ReadInt32(buffer.Bytes(), pos, false);
            if (length < 0)
                return failure(err, fmt::format("packet {0} has a negative length ({1}); the {2} bytes from it on cannot be read",
                                                count + 1, length, buffer.Size()));
        }
        const auto packet = GameDataPacket::From(buffer, true);
        if (!packet) break;
        ++count;
        out << fmt::format("packet {0}: length {1}, sign {2}, time {3}, code {4}, info {5}\n", count,
                           packet->DataSize(), packet->Sign, packet->Time, packet->Code, packet->Info);
        const auto payload = packet->GetStringData();
        out << "  text: " << (payload ? escaped(*payload) : std::string("(none)")) << "\n";
        if (hex && packet->DataSize() > 0) out << "  hex: " << hexOf(*packet->Data) << "\n";
    }
    if (extra) out << "extra: " << *extra << "\n";
    out << count << (count == 1 ? " packet\n" : " packets\n");
    if (buffer.Size() > 0) {
        std::int32_t pos = 0;
        const std::int64_t needed = buffer.Size() < GameDataPacket::HEADER_SIZE
                                        ? GameDataPacket::HEADER_SIZE
                                        : GameDataPacket::HEADER_SIZE +
                                              static_cast<std::int64_t>(Utils::DataUtils::ReadInt32(buffer.Bytes(), pos, false));
        return failure(err, fmt::format("{0} bytes at the end do not form a whole packet (it needs {1})", buffer.Size(), needed));
    }
    return 0;
}

} // namespace Tech::Vesk::Cli
