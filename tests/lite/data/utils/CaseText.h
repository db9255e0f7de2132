#pragma once
// CaseText: a one-line, ASCII-only form of a test case's text, so that test
// names stay readable and parseable whatever bytes the case holds.

#include <cstdio>
#include <string>
#include <string_view>

namespace Tech::Vesk::Testing {

/// `text` in double quotes, bytes outside printable ASCII as \xNN.
inline std::string CaseText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out + "\"";
}

} // namespace Tech::Vesk::Testing
