/*
 * Turns raw HTTP text into requests, ranges and decoded strings, and answers into the text to
 * send, without touching a socket. The parsers return none for malformed input and leave the
 * choice of status to the caller, while FormDecode keeps what it cannot decode. ParseRequestHead
 * lowers header names once, so that Request::Header can compare them exactly.
 */
#include "DevServerHttp.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace Tech::Vesk::Cli::Http {
namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    // Taken as unsigned char because std::tolower is undefined for negative values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> Request::Header(std::string_view lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return std::nullopt;
}

bool Request::KeepAlive() const {
    const std::string connection = lower(Header("connection").value_or(""));
    // HTTP/1.0 closes unless asked to stay open, and later versions stay open unless asked to
    // close. The whole value is compared, so a list of options matches neither word.
    if (version == "HTTP/1.0") return connection == "keep-alive";
    return connection != "close";
}

Response Response::Text(int status, std::string body) {
    Response response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

std::string Response::Serialize(bool keepAlive) const {
    // The length is that of the body even when headOnly leaves it out, as HEAD requires.
    std::string wire = fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\n", status,
                                   ReasonPhrase(status), contentType, body.size());
    // Names and values go out unescaped, so they must hold no line breaks. Content-Type,
    // Content-Length and Connection are written here and do not belong in `headers`.
    for (const auto& [name, value] : headers) wire += name + ": " + value + "\r\n";
    wire += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!headOnly) wire += body;
    return wire;
}

std::string_view ReasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    default: return "Unknown";
    }
}

std::optional<Request> ParseRequestHead(std::string_view head) {
    Request request;
    std::size_t lineEnd = head.find("\r\n");
    if (lineEnd == std::string_view::npos) return std::nullopt;
    const std::string_view line = head.substr(0, lineEnd);
    const auto first = line.find(' ');
    const auto last = line.rfind(' ');
    // The target is whatever lies between the first and the last space, so it may contain spaces
    // itself. A line with a single space has no version and is refused.
    if (first == std::string_view::npos || first == last) return std::nullopt;
    request.method = std::string(line.substr(0, first));
    request.target = std::string(line.substr(first + 1, last - first - 1));
    request.version = std::string(line.substr(last + 1));
    if (request.method.empty() || request.target.empty() || !request.version.starts_with("HTTP/1.")) return std::nullopt;
    std::size_t pos = lineEnd + 2;
    while (pos < head.size()) {
        lineEnd = head.find("\r\n", pos);
        if (lineEnd == std::string_view::npos) lineEnd = head.size();
        const std::string_view header = head.substr(pos, lineEnd - pos);
        // May point past the end after a last line without a line break, which ends the loop.
        pos = lineEnd + 2;
        if (header.empty()) break;
        const auto colon = header.find(':');
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        // Only the first colon separates, so "Host: localhost:8080" keeps its port in the value.
        request.headers.emplace_back(lower(trim(header.substr(0, colon))), std::string(trim(header.substr(colon + 1))));
    }
    return request;
}

std::optional<std::uint64_t> ParseCount(std::string_view text) {
    // Eighteen digits stay below 10^18 and fit in 64 bits, so neither the sum here nor the + 1 in
    // ParseRange can overflow.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> ParseRange(std::string_view header, std::uint64_t size) {
    header = trim(header);
    if (!header.starts_with("bytes=")) return std::nullopt;
    header.remove_prefix(6);
    if (header.find(',') != std::string_view::npos) return std::nullopt;
    const auto dash = header.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view from = trim(header.substr(0, dash));
    const std::string_view to = trim(header.substr(dash + 1));
    if (from.empty()) {  // the last n bytes
        const auto n = ParseCount(to);
        if (!n || *n == 0 || size == 0) return std::nullopt;
        // "bytes=-500" of 1000 bytes gives {500, 1000}. A count above the size is cut to it and
        // gives the whole body, where a plain subtraction would wrap around.
        return std::pair{size - std::min(*n, size), size};
    }
    const auto begin = ParseCount(from);
    // An empty body has no valid start, so each range of it ends here or in the check above.
    if (!begin || *begin >= size) return std::nullopt;
    if (to.empty()) return std::pair{*begin, size};
    const auto end = ParseCount(to);
    if (!end || *end < *begin) return std::nullopt;
    // The header's end is inclusive and the span's is not: "bytes=0-99" gives {0, 100}. An end
    // beyond the body is cut, so "bytes=900-5000" of 1000 bytes gives {900, 1000}.
    return std::pair{*begin, std::min(*end + 1, size)};
}

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text, so "%4" at the end is a broken escape.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits. Decoded characters are not looked at again, so "%2541" becomes
        // "%41" and not "A".
        i += 2;
    }
    return out;
}

std::string FormDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            // Also takes a "%" without two hex digits after it: "50%+x" gives "50% x".
            out += c;
        }
    }
    return out;
}

} // namespace Tech::Vesk::Cli::Http
