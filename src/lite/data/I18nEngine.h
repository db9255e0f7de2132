#pragma once
// I18nEngine: the display texts of the game per language. Game code feeds
// it localisation files (I18nParser format), optionally with a key prefix
// per file, and asks for a text by language and key, with optional "{0}"
// arguments. There is no current language: every query names its own, and
// there is no fallback to another language. Texts accumulate over several
// files; a later file overwrites earlier keys silently.
//
//   I18nEngine::ParseData(LanguageType::English, fileText, "ui.");
//   auto hi = I18nEngine::GetText(LanguageType::English, "ui.hello", name);
//
// Main thread only; nothing is locked. A language value outside 0 .. 11 is a
// caller error (std::out_of_range).

#include <array>
#include <concepts>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lite/data/FormatArg.h"
#include "lite/data/I18nTexts.h"
#include "lite/data/LanguageType.h"

namespace Tech::Vesk::I18n {

/// Static store of localised texts per language.
class I18nEngine {
public:
    /// Number of language slots (values 0 .. 11).
    static constexpr int LanguageCount = 12;

    /// The accepted two-letter codes: cn, en, tw, jp and kr.
    static inline const std::map<std::string, LanguageType, std::less<>> SimpleNameToLangMap{
        {"cn", LanguageType::Chinese},  {"en", LanguageType::English}, {"tw", LanguageType::ChineseTraditional},
        {"jp", LanguageType::Japanese}, {"kr", LanguageType::Korean}};

    /// Parses `text` and stores its entries for `lang` (the language gets a
    /// table even when the text has none), under `prefix` + key when `prefix`
    /// is not empty; an existing key is overwritten.
    static void ParseData(LanguageType lang, std::string_view text, std::string_view prefix = {});
    /// The text of `name`: none after "Cannot find lang : " + language when
    /// the language has no table; `name` itself after "Cannot find i18n text
    /// : " + language + " " + name when the text is missing or empty.
    static std::optional<std::string> GetText(LanguageType lang, std::string_view name);
    /// GetText(lang, name) with its "{0}", "{1}", ... items replaced by
    /// `param` (CompositeFormat: "{0:N2}" formats a number, "{0:yyyy}" a
    /// date); none when that is none. A malformed format, one naming a
    /// missing argument, or a format part its argument does not take, logs
    /// "Bad i18n text format : " + language + " " + name and gives the text
    /// unformatted.
    static std::optional<std::string> GetText(LanguageType lang, std::string_view name,
                                              std::span<const FormatArg> param);
    /// The same with text arguments, which show as they are.
    static std::optional<std::string> GetText(LanguageType lang, std::string_view name,
                                              std::span<const std::string> param);
    /// The same with any values: numbers and dates keep their kind for the
    /// items' format parts, others show their text form (ToText).
    template <class... A>
        requires(sizeof...(A) > 0 &&
                 !(sizeof...(A) == 1 && ((std::is_convertible_v<const A&, std::span<const std::string>> ||
                                          std::is_convertible_v<const A&, std::span<const FormatArg>>) && ...)))
    static std::optional<std::string> GetText(LanguageType lang, std::string_view name, const A&... args) {
        const std::array<FormatArg, sizeof...(A)> items{FormatArg(args)...};
        return GetText(lang, name, std::span<const FormatArg>(items));
    }
    /// All keys of the language in the order they were added; none when it has no table.
    static std::optional<std::vector<std::string>> GetKeys(LanguageType lang);
    /// Drops the language's table.
    static void Clear(LanguageType lang);
    /// Drops every table.
    static void ClearAll();

    /// The two-letter code ("en"); "un" for Unknown, "" outside 0 .. 11.
    static std::string LangToSimpleName(LanguageType lang);
    /// The language of one of the accepted codes (exact case); Unknown for any other text.
    static LanguageType SimpleNameToLang(std::string_view name);

private:
    // The tables (`Data`) live in the facade's context.
    static std::optional<I18nTexts>& slot(LanguageType lang);
};

} // namespace Tech::Vesk::I18n
