// Localisation texts: the parser against the format's rules applied line by
// line, the engine's tables and lookups over what it read, and every text
// used as a composite format with numbers, a text and a date as arguments
// (only a format error may come of it, and the engine catches that).
//
// Input: the localisation file.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/core/TimeUtilsDateTime.h"
#include "lite/data/CompositeFormat.h"
#include "lite/data/I18nEngine.h"
#include "lite/data/I18nParser.h"
#include "lite/data/WhiteSpace.h"

using namespace Tech::Vesk;
using Fuzz::Check;
using Fuzz::Quoted;
using I18n::I18nEngine;
using I18n::I18nParser;
using I18n::LanguageType;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

struct Reference {
    Entries entries;
    int repeated = 0;
};

void add(Reference& ref, std::string key, std::string text) {
    for (auto& [k, t] : ref.entries) {
        if (k == key) {
            t = std::move(text);
            ++ref.repeated;
            return;
        }
    }
    ref.entries.emplace_back(std::move(key), std::move(text));
}

// The file format's steps: split at LF, trim, then by the first character.
Reference parsePlainly(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t lf = text.find('\n', start);
        pieces.push_back(text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    Reference ref;
    std::optional<std::string> key;
    std::string body;
    for (std::string_view piece : pieces) {
        const std::string_view s = Data::TrimWhiteSpace(piece);
        if (key) {
            if (s.empty() || s[0] != '#') {
                if (!body.empty()) body += '\n';
                body += s;
                continue;
            }
            add(ref, *key, body);
            key.reset();
            body.clear();
            if (s == "###") continue;
        }
        if (!s.empty() && s[0] == '#' && s != "###") {
            const std::size_t eq = s.find('=');
            if (eq != std::string_view::npos && eq >= 1)
                add(ref, std::string(s.substr(1, eq - 1)), std::string(s.substr(eq + 1)));
            else
                key = std::string(Data::TrimWhiteSpace(s.substr(1)));
        }
    }
    if (key) add(ref, *key, body);
    return ref;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Reference ref = parsePlainly(text);

    I18nParser parser;
    {
        Fuzz::LogLines log;
        parser.Parse(text);
        Check(log.Count("Reperted i18n key : ") == ref.repeated,
              fmt::format("{} repeated-key lines for {} repeated keys", log.Count("Reperted i18n key : "), ref.repeated));
    }
    Check(parser.Values().Entries() == ref.entries, "the parser read other entries from " + Quoted(text));

    I18nEngine::ClearAll();
    I18nEngine::ParseData(LanguageType::English, text, "p.");
    I18nEngine::ParseData(LanguageType::Korean, text, "");
    std::vector<std::string> prefixed;
    for (const auto& entry : ref.entries) prefixed.push_back("p." + entry.first);
    Check(I18nEngine::GetKeys(LanguageType::English) == prefixed, "the keys stored under a prefix");

    const Utils::DateTime date = Utils::DateTime::Utc(2024, 2, 29, 13, 5, 9, 250);
    for (const auto& [key, value] : ref.entries) {
        for (const auto& [lang, name] : {std::pair(LanguageType::English, "p." + key), std::pair(LanguageType::Korean, key)}) {
            const std::optional<std::string> got = I18nEngine::GetText(lang, name);
            Check(got == (value.empty() ? name : value), "GetText(" + Quoted(name) + ")");
            // Any text is a composite format; only a FormatException may come
            // of it, which GetText turns into the unformatted text.
            const std::optional<std::string> formatted =
                I18nEngine::GetText(lang, name, 7, -1234.5678, std::string("Ann"), date,
                                    static_cast<std::int64_t>(-9007199254740993), 0.1f, 255u);
            Check(formatted.has_value(), "a formatted text is none");
            if (got->find_first_of("{}") == std::string::npos)
                Check(*formatted == *got, "a text without items changed when formatted: " + Quoted(*got));
        }
    }
    Check(I18nEngine::GetText(LanguageType::French, "x") == std::nullopt, "a language without a table has a text");
    I18nEngine::ClearAll();
    return 0;
}
