#pragma once
// JsonUtils: plain values as nodes of the JSON tree (nlohmann::json).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lite/core/Text.h"

namespace Tech::Vesk::Client::Utils {

class JsonUtils {
public:
    JsonUtils() = delete;

    /// The node of `val`, by its exact type: 32- and 64-bit signed integers,
    /// floats, doubles and unsigned bytes are numbers; strings are strings;
    /// bools are booleans; a vector of 32-bit integers is an array of
    /// numbers, a vector of strings an array of strings. Null (nullptr, a
    /// null pointer, an empty optional) gives a JSON null; a pointer or an
    /// optional with a value gives the node of that value. Anything else is
    /// a string of its text form (ToText).
    template <class T>
    static nlohmann::json ToNode(const T& val) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, std::nullptr_t>) {
            return nullptr;
        } else if constexpr (std::is_same_v<U, bool>) {
            return val;
        } else if constexpr (isWholeNumber<U>()) {
            return static_cast<std::int64_t>(val);
        } else if constexpr (std::is_same_v<U, std::uint8_t>) {
            return static_cast<std::uint64_t>(val);
        } else if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double>) {
            return static_cast<double>(val);
        } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
            return std::string(val);
        } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
            return val ? nlohmann::json(std::string(val)) : nlohmann::json(nullptr);
        } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_extent_t<U>, char>) {
            return std::string(val);
        } else if constexpr (std::is_same_v<U, std::vector<std::int32_t>> || std::is_same_v<U, std::vector<std::string>>) {
            return nlohmann::json(val);
        } else if constexpr (isPointer<U>()) {
            return val ? ToNode(*val) : nlohmann::json(nullptr);
        } else if constexpr (isOptional<U>()) {
            return val ? ToNode(*val) : nlohmann::json(nullptr);
        } else {
            return ToText(val);
        }
    }

private:
    // int32 and int64 whatever their spelling (int, long, long long), not
    // characters.
    template <class U>
    static constexpr bool isWholeNumber() {
        return std::is_integral_v<U> && std::is_signed_v<U> && (sizeof(U) == 4 || sizeof(U) == 8) &&
               !std::is_same_v<U, wchar_t>;
    }
    template <class U>
    static constexpr bool isPointer() {
        if constexpr (std::is_pointer_v<U>) return true;
        else return requires(const U& p) {
            typename U::element_type;
            { static_cast<bool>(p) };
            *p;
        };
    }
    template <class U>
    static constexpr bool isOptional() {
        return requires(const U& o) {
            typename U::value_type;
            { o.has_value() } -> std::same_as<bool>;
        };
    }
};

} // namespace Tech::Vesk::Client::Utils
