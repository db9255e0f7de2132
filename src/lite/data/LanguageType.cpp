/*
 * Turns a language value into its enumeration name, using the value itself as the index into a
 * fixed table.
 */
#include "lite/data/LanguageType.h"

#include <array>
#include <string_view>

#include "lite/core/Text.h"

namespace Tech::Vesk::I18n {

std::string LanguageTypeName(LanguageType lang) {
    // The order must follow the enum values: Japanese is 4 and stands at index 4.
    static constexpr std::array<std::string_view, 13> names{
        "Unknown", "Chinese", "English", "ChineseTraditional", "Japanese", "Korean", "Spanish",
        "French",  "German",  "Greek",   "Russian",            "Italian",  "MaxValue"};
    const auto value = static_cast<std::int32_t>(lang);
    // Values such as -1 or 13 have no entry and come back as numbers.
    if (value < 0 || value >= static_cast<std::int32_t>(names.size())) return ToText(value);
    return std::string(names[static_cast<std::size_t>(value)]);
}

} // namespace Tech::Vesk::I18n
