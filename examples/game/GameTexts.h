#pragma once
// GameTexts: the game's display texts in its two languages, English and
// French, from the localisation files "texts_en" and "texts_fr" of the
// "game" bundle (I18nEngine), and the language the player chose.

#include <string>
#include <string_view>

#include "lite/data/I18nEngine.h"

namespace Game {

class GameTexts {
public:
    /// Loads both files through AssetBus; false (logged) when one is missing.
    bool Load();

    Tech::Vesk::I18n::LanguageType language() const noexcept { return language_; }
    /// "en" or "fr"; any other code keeps English.
    void SetLanguage(std::string_view code);
    /// The code of the current language.
    std::string LanguageCode() const;
    /// The other language's code: what the language button switches to.
    std::string OtherLanguageCode() const;

    /// The text of `key` in the current language ("{0}" items filled).
    std::string Get(std::string_view key) const;
    template <class... A>
    std::string Get(std::string_view key, const A&... args) const {
        return Tech::Vesk::I18n::I18nEngine::GetText(language_, key, args...).value_or(std::string(key));
    }

private:
    Tech::Vesk::I18n::LanguageType language_ = Tech::Vesk::I18n::LanguageType::English;
};

} // namespace Game
