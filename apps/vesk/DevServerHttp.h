#pragma once
// The little of HTTP/1.1 that the development server speaks: request heads,
// answers with a Content-Length, byte ranges and the escapes of paths and
// form bodies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tech::Vesk::Cli::Http {

/// One request as read.
struct Request {
    std::string method;   ///< "GET", "POST", ...
    std::string target;   ///< path and query as sent
    std::string version;  ///< "HTTP/1.1" or "HTTP/1.0"
    std::vector<std::pair<std::string, std::string>> headers;  ///< names lower case, values trimmed
    std::string body;

    /// The first header of that (lower-case) name, or none.
    std::optional<std::string> Header(std::string_view lowerName) const;
    /// Whether the connection stays open after the answer.
    bool KeepAlive() const;
};

/// One answer; the body always goes with its Content-Length.
struct Response {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool headOnly = false;  ///< the headers of the body, without it (HEAD)

    static Response Text(int status, std::string body);
    /// Status line, headers (with "Connection: keep-alive" or "close") and body.
    std::string Serialize(bool keepAlive) const;
};

/// "OK", "Not Found", ... for the statuses the server answers.
std::string_view ReasonPhrase(int status);
/// The request line and headers of `head` (which ends with an empty line),
/// or none when they are not HTTP/1.x.
std::optional<Request> ParseRequestHead(std::string_view head);
/// A decimal count without sign or blanks, or none.
std::optional<std::uint64_t> ParseCount(std::string_view text);
/// The [begin, end) span of a "bytes=a-b", "bytes=a-" or "bytes=-n" range of
/// a `size`-byte body, or none when it is not satisfiable or not one range.
std::optional<std::pair<std::uint64_t, std::uint64_t>> ParseRange(std::string_view header, std::uint64_t size);
/// %XX escapes decoded, or none for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text);
/// A form-encoded text: "+" is a space, %XX a byte (a broken escape stays as it is).
std::string FormDecode(std::string_view text);

} // namespace Tech::Vesk::Cli::Http
