/*
 * Expands a composite format string in one pass from left to right. Format copies literal text
 * and, for each item, reads index, alignment and format part before asking the argument for its
 * text and padding it. The helpers share the cursor `i` by reference, each leaving it on the first
 * character it did not consume. Malformed input ends in badFormat, so no partial result is
 * returned.
 */
#include "lite/data/CompositeFormat.h"

#include <cstddef>
#include <vector>

namespace Tech::Vesk::I18n {

namespace {

constexpr int kLimit = 1000000; // largest index and width, as other builds accept

[[noreturn]] void badFormat() { throw FormatException("Input string was not in a correct format."); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Needs at least one digit at the cursor, so "{}" and "{ 0}" both throw.
int readNumber(std::string_view format, std::size_t& i) {
    if (i >= format.size() || !isDigit(format[i])) badFormat();
    int value = 0;
    while (i < format.size() && isDigit(format[i])) {
        value = value * 10 + (format[i] - '0');
        // Testing after each digit keeps the int from overflowing: 999999 passes, while a seventh
        // significant digit throws at once. Leading zeros do not count towards the limit.
        if (value >= kLimit) badFormat();
        ++i;
    }
    return value;
}

void skipSpaces(std::string_view format, std::size_t& i) {
    while (i < format.size() && format[i] == ' ') ++i;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Continuation bytes (10xxxxxx) add nothing, and a lead byte from 0xF0 up counts as two,
        // for a surrogate pair. A two-byte "é" gives 1, a four-byte emoji 2.
        if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

} // namespace

std::string CompositeFormat::Format(std::string_view format, std::span<const std::string> args) {
    const std::vector<FormatArg> items(args.begin(), args.end());
    return Format(format, items);
}

std::string CompositeFormat::Format(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size());
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Outside an item a closing brace is valid only when doubled.
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            badFormat();
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        ++i;
        const int index = readNumber(format, i);
        skipSpaces(format, i);
        int width = 0;
        bool left = false;
        if (i < format.size() && format[i] == ',') {
            ++i;
            skipSpaces(format, i);
            // The minus sign only selects the side; the width itself stays non-negative. No spaces
            // may stand between the sign and the digits.
            if (i < format.size() && format[i] == '-') {
                left = true;
                ++i;
            }
            width = readNumber(format, i);
            skipSpaces(format, i);
        }
        std::string itemFormat;
        if (i < format.size() && format[i] == ':') {
            // The format part runs to the closing brace; "{{" and "}}" are its braces.
            ++i;
            while (true) {
                if (i >= format.size()) badFormat();
                // Pairs are matched from the left before a single brace can close the item:
                // "{0:a}}b}" has the format part "a}b", and "{0:D3}}}" has "D3}".
                if (format[i] == '}' && !(i + 1 < format.size() && format[i + 1] == '}')) break;
                if (format[i] == '{' && !(i + 1 < format.size() && format[i + 1] == '{')) badFormat();
                itemFormat.push_back(format[i]);
                i += (format[i] == '{' || format[i] == '}') ? 2 : 1;
            }
        }
        // Also catches text that ends inside an item and stray characters after the index or
        // width.
        if (i >= format.size() || format[i] != '}') badFormat();
        ++i;
        // Tested only once the item has parsed, so a malformed item reports its syntax first,
        // whatever its index.
        if (static_cast<std::size_t>(index) >= args.size())
            throw FormatException(
                "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        const std::string text = args[static_cast<std::size_t>(index)].Text(itemFormat);
        const std::size_t length = utf16Length(text);
        const auto wanted = static_cast<std::size_t>(width);
        // The comparison guards the unsigned subtraction. Width 5 with "abc" pads 2 spaces; width
        // 2 pads none and the text is never cut.
        const std::size_t pad = wanted > length ? wanted - length : 0;
        if (!left) out.append(pad, ' ');
        out.append(text);
        if (left) out.append(pad, ' ');
    }
    return out;
}

} // namespace Tech::Vesk::I18n
