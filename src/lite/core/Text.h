#pragma once
// The text form of a value, as log and error texts show it:
//   - an object with a `ToString()` member gives that text;
//   - strings are themselves; bools are "True"/"False";
//   - numbers use the invariant form (fmt never reads the process locale);
//   - a null pointer, shared_ptr or exception gives the empty text ("none");
//   - anything else gives its qualified type name.

#include <fmt/format.h>

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "lite/core/TypeName.h"

namespace Tech::Vesk {

template <class T>
concept HasToString = requires(const T& v) {
    { v.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
std::string ToText(const T& value);

namespace detail {
template <class T> struct IsSmartPtr : std::false_type {};
template <class T> struct IsSmartPtr<std::shared_ptr<T>> : std::true_type {};
template <class T> struct IsSmartPtr<std::weak_ptr<T>> : std::true_type {};
template <class T, class D> struct IsSmartPtr<std::unique_ptr<T, D>> : std::true_type {};
} // namespace detail

template <class T>
std::string ToText(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
        return std::string(value);
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        return value ? std::string(value) : std::string();
    } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_extent_t<U>, char>) {
        return std::string(value);
    } else if constexpr (std::is_same_v<U, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return {};
    } else if constexpr (std::is_arithmetic_v<U>) {
        return fmt::format("{}", value);
    } else if constexpr (std::is_enum_v<U>) {
        return fmt::format("{}", static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (detail::IsSmartPtr<U>::value) {
        if constexpr (requires { value.lock(); }) {
            auto p = value.lock();
            return p ? ToText(*p) : std::string();
        } else {
            return value ? ToText(*value) : std::string();
        }
    } else if constexpr (std::is_pointer_v<U>) {
        return value ? ToText(*value) : std::string();
    } else if constexpr (HasToString<U>) {
        return std::string(value.ToString());
    } else {
        return QualifiedTypeNameOf(value);
    }
}

} // namespace Tech::Vesk
