#pragma once
// LanguageType: the languages the game's texts come in. The values are
// stored in save data and localisation tables; never renumber them.

#include <cstdint>
#include <string>

namespace Tech::Vesk::I18n {

/// A display language.
enum class LanguageType : std::int32_t {
    Unknown = 0,
    Chinese = 1,
    English = 2,
    ChineseTraditional = 3,
    Japanese = 4,
    Korean = 5,
    Spanish = 6,
    French = 7,
    German = 8,
    Greek = 9,
    Russian = 10,
    Italian = 11,
    MaxValue = 12,
};

/// The enumeration name ("English"); the number for a value without a name.
std::string LanguageTypeName(LanguageType lang);

} // namespace Tech::Vesk::I18n
