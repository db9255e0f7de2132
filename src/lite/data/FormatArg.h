#pragma once
// FormatArg: one argument of a composite format, kept with its kind so that
// the item's format part applies to it: integers and floating point take
// numeric format strings (NumberFormat), DateTime readings take date format
// strings (DateTime::ToString), and every other value shows its text form
// (ToText: texts as they are, "True"/"False", ...) whatever the format.
//
//   const FormatArg args[] = {7, 2.5, std::string("Ann"), DateTime::Utc(2024, 1, 2)};
//   args[0].Text("D3");  // "007"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "lite/core/Text.h"
#include "lite/core/TimeUtilsDateTime.h"

namespace Tech::Vesk::I18n {

/// A composite format argument.
class FormatArg {
public:
    /// None: the empty text.
    FormatArg() = default;
    /// Any value, by its kind (see above).
    template <class T>
        requires(!std::same_as<std::remove_cvref_t<T>, FormatArg>)
    FormatArg(const T& value) : value_(kindOf(value)) {}

    /// The argument formatted with an item's format part ("" for none);
    /// throws FormatException when a number or date does not take `format`.
    std::string Text(std::string_view format = {}) const;

private:
    struct Signed {
        std::int64_t value;
        int bytes; // the type's width, which X shows
    };
    using Value = std::variant<std::monostate, std::string, Signed, std::uint64_t, double, float, Utils::DateTime>;

    template <class T>
    static Value kindOf(const T& value) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, char> || std::is_same_v<U, wchar_t> ||
                      std::is_same_v<U, char8_t> || std::is_same_v<U, char16_t> || std::is_same_v<U, char32_t>) {
            return Value(std::in_place_type<std::string>, ToText(value));
        } else if constexpr (std::is_enum_v<U>) {
            return kindOf(static_cast<std::underlying_type_t<U>>(value));
        } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
            return Value(std::in_place_type<Signed>, Signed{static_cast<std::int64_t>(value), static_cast<int>(sizeof(U))});
        } else if constexpr (std::is_integral_v<U>) {
            return Value(std::in_place_type<std::uint64_t>, value);
        } else if constexpr (std::is_same_v<U, float>) {
            return Value(std::in_place_type<float>, value);
        } else if constexpr (std::is_floating_point_v<U>) {
            return Value(std::in_place_type<double>, static_cast<double>(value));
        } else if constexpr (std::is_same_v<U, Utils::DateTime>) {
            return Value(std::in_place_type<Utils::DateTime>, value);
        } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
            return Value();
        } else {
            return Value(std::in_place_type<std::string>, ToText(value));
        }
    }

    Value value_;
};

} // namespace Tech::Vesk::I18n
