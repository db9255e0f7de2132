#pragma once
// LangUtils: base-64 digit strings, spreadsheet column letters, hex texts
// and dumps, identifier forms, backslash-u escapes, comma-separated integer
// lists, and reading or writing a registered property by name.
// Stateless; any thread.

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Utils {

/// Static language helpers (instantiable, without state).
class LangUtils {
public:
    /// The 64 digits of To64Num; digit value = index.
    static constexpr std::string_view SFString = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
    /// The hex digits of ToHexStr and DumpData.
    static constexpr std::string_view HEXString = "0123456789ABCDEF";

    /// `v` (>= 0) in base 64 with the SFString digits, padded with "0" to at
    /// least `len` characters: 63 gives "~", (5, 3) gives "005". A negative
    /// `v` is a caller error (std::out_of_range).
    static std::string To64Num(std::int32_t v, std::int32_t len);
    /// Spreadsheet column letters: 1 "A", 26 "Z", 27 "AA"; for value <= 0 logs
    /// "Bad number to letter : <value>" (Debug) and gives "".
    static std::string NumToLetter(std::int32_t value);
    /// The inverse of NumToLetter, case-insensitive; a text that is empty or
    /// holds anything but letters logs "Bad letter to number : <text>"
    /// (Error) and gives 0. Overlong texts wrap in 32 bits.
    static std::int32_t LetterToNum(std::string_view value);

    /// Decimal values joined with "," ("1,-2,3"); "" for none.
    static std::string IntsToString(std::span<const std::int32_t> val);
    /// Splits at every "," (empty pieces kept) and parses each piece as a
    /// 32-bit integer (surrounding white space allowed); none gives none. A
    /// piece that is not an integer throws std::invalid_argument.
    static std::optional<std::vector<std::int32_t>> StringToInts(const std::optional<std::string>& str);

    /// Identifier form: letters, digits and "_" kept, a leading digit gets
    /// "_" in front, every other UTF-16 unit becomes "_" ("3d-view" gives "_3d_view").
    static std::string toVarFormat(std::string_view str);
    /// Lighter identifier form: "_" before a leading digit, then every "-",
    /// ":", "?" and "." becomes "_"; "" stays "".
    static std::string ChangeWithVariableOrder(std::string_view value);
    /// Whether ChangeWithVariableOrder leaves `value` unchanged.
    static bool checkWithVariableOrder(std::string_view value);
    /// Decodes every backslash, "u" and four hex digits (white space around
    /// the digits tolerated) into that UTF-16 unit; anything else is copied.
    static std::string unicodeToChs(std::string_view str);

    /// Two upper-case hex digits per byte, high nibble first.
    static std::string ToHexStr(std::span<const std::uint8_t> data);
    static std::string ToHexStr(const std::vector<std::uint8_t>& data) { return ToHexStr(std::span(data)); }
    /// ToHexStr of the value's four bytes, least significant first: 1 gives "01000000".
    static std::string ToHexStr(std::int32_t value);
    static std::string ToHexStr(std::uint32_t value);
    /// Hex dump: rows of 32 bytes opened by `indent` + "[offset] " and
    /// separated by `endLine`; groups of 4 and 8 bytes set apart by extra spaces.
    static std::string DumpData(std::span<const std::uint8_t> data, std::string_view endLine, std::string_view indent);

    /// Sets the registered property `name` of `obj` (looked up on its actual
    /// type) to `value`, which holds exactly the property's type. Logs
    /// "Object is null" (Error) for a null object, "Cannot find property :
    /// <name> with <type>" (Info) for a missing one, and "Cannot set property
    /// : <name> with <type>" (Error) for a read-only property or a value of
    /// another type.
    static void setProperty(const Reflection::ObjectRef& obj, std::string_view name, const std::any& value);
    template <class T>
    static void setProperty(const std::shared_ptr<T>& obj, std::string_view name, const std::any& value) {
        setProperty(Reflection::ObjectRef::Of(obj), name, value);
    }
    /// The value of the registered property `name` of `obj`; empty after the
    /// same messages as setProperty.
    static std::any getProperty(const Reflection::ObjectRef& obj, std::string_view name);
    template <class T>
    static std::any getProperty(const std::shared_ptr<T>& obj, std::string_view name) {
        return getProperty(Reflection::ObjectRef::Of(obj), name);
    }

private:
    static const Reflection::Member* findProperty(const Reflection::ObjectRef& obj, std::string_view name);
};

} // namespace Tech::Vesk::Utils
