/*
 * Splits a short text into a format name, a version and a list of unique key and value pairs.
 * ReadDescription bounds and checks the whole text first, then walks it line by line, and it uses
 * Find on the entries gathered so far to refuse a repeated key.
 */
#include "runtime/DescriptionText.h"

#include <algorithm>
#include <charconv>

namespace Runtime::detail {

const std::string* DescriptionText::Find(std::string_view key) const {
    for (const auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

std::optional<DescriptionText> ReadDescription(std::string_view text, std::string& error) {
    // A description stored as a C string array carries a terminating NUL, which would fail the
    // printable check below.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    // The comma expression sets error, then yields the nullopt that is returned.
    if (text.empty()) return error = "it is empty", std::nullopt;
    if (text.size() > kMaxDescriptionBytes)
        return error = "it is longer than " + std::to_string(kMaxDescriptionBytes) + " bytes", std::nullopt;
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '\n' || c == '\r' || (u >= 0x20 && u < 0x7f);
    });
    if (!printable) return error = "it holds bytes that are not printable ASCII", std::nullopt;

    DescriptionText result;
    bool first = true;
    int lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // Without a final newline the last line runs to the end of the text, and start then lands
        // one past it, which ends the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const auto space = line.find(' ');
        // "<key> " with nothing after the space is an empty value (a module that uses no host module).
        if (space == std::string_view::npos || space == 0)
            return error = "line " + std::to_string(lineNumber) + " is not '<key> <value>'", std::nullopt;
        const std::string_view key = line.substr(0, space);
        const std::string_view value = line.substr(space + 1);
        if (first) {
            first = false;
            result.format = key;
            const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), result.version);
            // from_chars has to consume the whole value: "1" gives version 1, while "1x", an empty
            // value or a number too large for int is refused.
            if (ec != std::errc() || p != value.data() + value.size())
                return error = "its first line does not end in a version number", std::nullopt;
            continue;
        }
        if (result.Find(key)) return error = "it names '" + std::string(key) + "' twice", std::nullopt;
        result.entries.emplace_back(key, value);
    }
    // first is still set here when the text holds nothing but blank lines.
    if (first) return error = "it is empty", std::nullopt;
    return result;
}

} // namespace Runtime::detail
