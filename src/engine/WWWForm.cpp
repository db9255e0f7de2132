/*
 * Collects form fields and writes them out as a URL-encoded body, escaping names and values
 * separately so that a "&" or "=" inside them cannot be taken for a separator.
 */
#include "engine/WWWForm.h"

namespace Engine {

void WWWForm::AddField(std::string_view name, std::string_view value) { fields_.emplace_back(name, value); }

std::vector<uint8_t> WWWForm::data() const {
    std::string body;
    for (const auto& [name, value] : fields_) {
        // Even a field with empty name and value leaves "=", so an empty body means the first
        // field.
        if (!body.empty()) body += '&';
        body += EscapeFormText(name);
        body += '=';
        body += EscapeFormText(value);
    }
    return {body.begin(), body.end()};
}

std::string WWWForm::EscapeFormText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and index outside kHex.
        const auto b = static_cast<unsigned char>(c);
        const bool kept = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                          b == '_' || b == '.' || b == '!' || b == '*' || b == '(' || b == ')';
        if (kept) {
            escaped += c;
        } else if (b == ' ') {
            escaped += '+';
        } else {
            escaped += '%';
            // High half first: "&" is 0x26 and becomes "%26".
            escaped += kHex[b >> 4];
            escaped += kHex[b & 0x0F];
        }
    }
    return escaped;
}

} // namespace Engine
