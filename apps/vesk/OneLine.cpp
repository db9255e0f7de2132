/*
 * Splits the input into runs of valid UTF-8, which appendValid escapes, and single invalid bytes,
 * which OneLine writes as hex itself.
 */
#include "OneLine.h"

#include <fmt/format.h>
#include <utf8cpp/utf8.h>

namespace Tech::Vesk::Cli {

namespace {

/// Appends valid UTF-8 `text` with its control characters escaped.
void appendValid(std::string& line, std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') line += "\\n";
        else if (c == '\r') line += "\\r";
        else if (c == '\t') line += "\\t";
        else if (c == '\\') line += "\\\\";
        else if (u < 0x20 || u == 0x7F) line += fmt::format("\\x{:02x}", u);
        else line += c;
    }
}

} // namespace

std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (auto it = text.begin(); it != text.end();) {
        const auto bad = utf8::find_invalid(it, text.end());
        appendValid(line, std::string_view(it, bad));
        if (bad == text.end()) break;
        line += fmt::format("\\x{:02x}", static_cast<unsigned char>(*bad));
        // Resumes right after the one bad byte, so valid text behind it survives.
        it = bad + 1;
    }
    return line;
}

} // namespace Tech::Vesk::Cli
