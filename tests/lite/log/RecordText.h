#pragma once
// Small parsers for the log record texts that the tests read back.

#include <cctype>
#include <exception>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Logger::TestText {

/// A runtime_error "outer" that nests an out_of_range "inner".
inline std::exception_ptr NestedException() {
    try {
        try {
            throw std::out_of_range("inner");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

/// Whether `s` has the form "yyMMdd.HHmmss.fff".
inline bool IsTimeStamp(std::string_view s) {
    if (s.size() != 17) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dot = i == 6 || i == 13;
        if (dot ? s[i] != '.' : !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

/// For "lead" + time stamp + " - " + body, the body; otherwise none.
inline std::optional<std::string> BodyAfterStamp(std::string_view line, std::string_view lead) {
    constexpr std::string_view dash = " - ";
    if (!line.starts_with(lead)) return std::nullopt;
    line.remove_prefix(lead.size());
    if (line.size() < 17 + dash.size() || !IsTimeStamp(line.substr(0, 17))) return std::nullopt;
    line.remove_prefix(17);
    if (!line.starts_with(dash)) return std::nullopt;
    return std::string(line.substr(dash.size()));
}

/// For "msg ... <file>:<line> <function>", the msg; otherwise none.
inline std::optional<std::string> MessageBeforeLocation(std::string_view body, std::string_view file) {
    const std::string marker = " ... " + std::string(file) + ":";
    auto at = body.rfind(marker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = body.substr(at + marker.size());
    size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    if (digits == 0 || digits + 1 >= rest.size() || rest[digits] != ' ') return std::nullopt;
    return std::string(body.substr(0, at));
}

/// The lines of `text`, without their line breaks.
inline std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
        out.emplace_back(text.substr(start, end - start));
    if (start < text.size()) out.emplace_back(text.substr(start));
    return out;
}

} // namespace Tech::Vesk::Logger::TestText
