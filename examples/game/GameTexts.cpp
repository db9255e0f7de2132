/*
 * Hands the texts of both languages to I18nEngine and looks them up there under the chosen one. As
 * Load parses both, SetLanguage only changes language_ and reads no file.
 */
#include "GameTexts.h"

#include "client/assets/AssetBus.h"
#include "lite/log/Log.h"

namespace Game {

using Tech::Vesk::I18n::I18nEngine;
using Tech::Vesk::I18n::LanguageType;
using Tech::Vesk::Logger::Log;

bool GameTexts::Load() {
    bool ok = true;
    for (const auto& [language, asset] : {std::pair{LanguageType::English, "texts_en"}, std::pair{LanguageType::French, "texts_fr"}}) {
        const auto text = Tech::Vesk::Client::Assets::AssetBus::LoadText(asset);
        if (!text) {
            Log::Error(std::string("PuzzleGame finds no localisation file \"") + asset + "\" in the bundle \"game\"");
            ok = false;
            // The other language is still loaded, so one missing file does not cost both.
            continue;
        }
        I18nEngine::ParseData(language, *text);
    }
    return ok;
}

void GameTexts::SetLanguage(std::string_view code) {
    language_ = code == "fr" ? LanguageType::French : LanguageType::English;
}

std::string GameTexts::LanguageCode() const { return language_ == LanguageType::French ? "fr" : "en"; }

std::string GameTexts::OtherLanguageCode() const { return language_ == LanguageType::French ? "en" : "fr"; }

std::string GameTexts::Get(std::string_view key) const {
    // A key without a text is shown as itself, which makes the gap visible on screen.
    return I18nEngine::GetText(language_, key).value_or(std::string(key));
}

} // namespace Game
