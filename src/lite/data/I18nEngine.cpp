/*
 * Keeps one optional text table per language in the facade's context and looks texts up in it.
 * ParseData merges a parsed file into a table; the GetText overloads with arguments end in the
 * FormatArg one, which fetches the plain text first and then formats it. Calls that name a
 * language reach its table through slot(), which checks the range. A table that is absent differs
 * from one that is empty: only the first makes GetText return none.
 */
#include "lite/data/I18nEngine.h"

#include <stdexcept>

#include "lite/core/FacadeContext.h"
#include "lite/data/CompositeFormat.h"
#include "lite/data/I18nParser.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::I18n {

using Logger::Log;

namespace {

struct I18nState {
    static constexpr FacadeInfo Facade{"I18nEngine", FacadeLayer::Lite, FacadeThreads::Main};
    std::array<std::optional<I18nTexts>, I18nEngine::LanguageCount> Data{};
};

auto& tables() { return FacadeContext<I18nState>::Get().Data; }

} // namespace

std::optional<I18nTexts>& I18nEngine::slot(LanguageType lang) {
    const auto value = static_cast<std::int32_t>(lang);
    // std::array's operator[] does no range check, so -1 or 12 has to be stopped here.
    if (value < 0 || value >= LanguageCount)
        throw std::out_of_range("No texts for the language value " + ToText(value));
    return tables()[static_cast<std::size_t>(value)];
}

void I18nEngine::ParseData(LanguageType lang, std::string_view text, std::string_view prefix) {
    std::optional<I18nTexts>& texts = slot(lang);
    I18nParser parser;
    parser.Parse(text);
    // Created only after Parse has returned, so an exception there leaves no empty table behind;
    // an existing table is kept and added to.
    if (!texts) texts.emplace();
    for (const auto& [key, value] : parser.Values().Entries())
        texts->Set(prefix.empty() ? key : std::string(prefix) + key, value);
}

std::optional<std::string> I18nEngine::GetText(LanguageType lang, std::string_view name) {
    const std::optional<I18nTexts>& texts = slot(lang);
    if (!texts) {
        Log::Error("Cannot find lang : " + LanguageTypeName(lang));
        return std::nullopt;
    }
    const std::string* text = texts->Find(name);
    // An empty text counts as missing: after "#a=" a query for "a" logs an error and gives "a".
    if (text && !text->empty()) return *text;
    Log::Error("Cannot find i18n text : " + LanguageTypeName(lang) + " " + std::string(name));
    return std::string(name);
}

std::optional<std::string> I18nEngine::GetText(LanguageType lang, std::string_view name,
                                               std::span<const std::string> param) {
    // Strings ignore format parts, so "7" under "{0:N2}" stays "7". The vector must outlive the
    // call, which sees it only through a span.
    const std::vector<FormatArg> items(param.begin(), param.end());
    return GetText(lang, name, std::span<const FormatArg>(items));
}

std::optional<std::string> I18nEngine::GetText(LanguageType lang, std::string_view name,
                                               std::span<const FormatArg> param) {
    // A missing text arrives here as its own name, which is then formatted like any other.
    std::optional<std::string> format = GetText(lang, name);
    if (!format) return std::nullopt;
    try {
        return CompositeFormat::Format(*format, param);
    } catch (const FormatException&) {
        Log::Error("Bad i18n text format : " + LanguageTypeName(lang) + " " + std::string(name),
                   std::current_exception());
        return format;
    }
}

std::optional<std::vector<std::string>> I18nEngine::GetKeys(LanguageType lang) {
    const std::optional<I18nTexts>& texts = slot(lang);
    if (!texts) return std::nullopt;
    return texts->Keys();
}

void I18nEngine::Clear(LanguageType lang) { slot(lang).reset(); }

void I18nEngine::ClearAll() {
    for (auto& texts : tables()) texts.reset();
}

std::string I18nEngine::LangToSimpleName(LanguageType lang) {
    switch (lang) {
    case LanguageType::Unknown: return "un";
    case LanguageType::Chinese: return "cn";
    case LanguageType::English: return "en";
    case LanguageType::ChineseTraditional: return "tw";
    case LanguageType::Japanese: return "jp";
    case LanguageType::Korean: return "kr";
    case LanguageType::Spanish: return "sp";
    case LanguageType::French: return "fr";
    case LanguageType::German: return "gm";
    case LanguageType::Greek: return "gr";
    case LanguageType::Russian: return "rs";
    case LanguageType::Italian: return "il";
    default: return "";
    }
}

LanguageType I18nEngine::SimpleNameToLang(std::string_view name) {
    auto it = SimpleNameToLangMap.find(name);
    // The map holds five codes, fewer than LangToSimpleName gives: "fr" and "un" both end as
    // Unknown.
    return it == SimpleNameToLangMap.end() ? LanguageType::Unknown : it->second;
}

} // namespace Tech::Vesk::I18n
