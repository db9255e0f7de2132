/*
 * Splits localisation text into trimmed lines and collects entries: "#key=text" is stored at once,
 * while "#key" opens an entry whose body runs to the next line starting with '#' or the end.
 */
#include "lite/data/I18nParser.h"

#include <optional>

#include "lite/data/WhiteSpace.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::I18n {

using Logger::Log;

void I18nParser::Parse(std::string_view text) {
    std::optional<std::string> key; // the open multi-line entry
    std::string body;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) lf = text.size();
        const std::string_view s = Data::TrimWhiteSpace(text.substr(start, lf - start));
        start = lf + 1;

        if (key) {
            if (!s.starts_with('#')) {
                // Blank lines before the first text are dropped; later ones are kept.
                if (!body.empty()) body.push_back('\n');
                body.append(s);
                continue;
            }
            addText(*key, std::move(body));
            key.reset();
            // A moved-from string has an unspecified value, so it is emptied for the next entry.
            body.clear();
            // "###" only closes; any other '#' line goes on below to start its own entry.
            if (s == "###") continue;
        }
        if (s.starts_with('#') && s != "###") {
            const std::size_t eq = s.find('=');
            if (eq != std::string_view::npos) parseSingleLine(s, eq);
            else key = std::string(Data::TrimWhiteSpace(s.substr(1)));
        }
    }
    if (key) addText(*key, std::move(body));
}

void I18nParser::parseSingleLine(std::string_view text, std::size_t pos) {
    // Splits at the first '=': "#a=b=c" has pos 2, key "a" and text "b=c".
    addText(text.substr(1, pos - 1), std::string(text.substr(pos + 1)));
}

void I18nParser::addText(std::string_view key, std::string text) {
    if (values_.Find(key)) Log::Error("Reperted i18n key : " + std::string(key));
    values_.Set(key, std::move(text));
}

} // namespace Tech::Vesk::I18n
