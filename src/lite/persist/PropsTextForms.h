#pragma once
// The text forms in which PropsSaveData stores scalars, and their parsers.
// Output is invariant whatever the process locale: "." as decimal point, "-"
// as minus sign, no group separators. Floats use the C library's "%.7G"
// form, doubles "%.15G" (exponent with a sign and at least two digits, from
// 1E-05 downwards and from 1E+07 or 1E+15 upwards), with "NaN", "Infinity"
// and "-Infinity" spelled out. Parsers throw std::invalid_argument (or
// std::out_of_range) with a message naming the text.

#include <cstdint>
#include <string>
#include <string_view>

namespace Tech::Vesk::Persist {

/// Static text forms of the stored scalar types.
class PropsTextForms {
public:
    /// "%.7G" under the "C" locale: 0.1f gives "0.1", 1e-5f gives "1E-05".
    static std::string FloatText(float value);
    /// "%.15G" under the "C" locale: 1.0 / 3 gives "0.333333333333333".
    static std::string DoubleText(double value);
    /// "True" or "False".
    static std::string BoolText(bool value);
    /// The UTF-8 form of one UTF-16 code unit (a lone surrogate as U+FFFD).
    static std::string CharText(char16_t value);

    /// Decimal integer, optional sign, surrounding white space.
    static std::int32_t ParseInt(std::string_view text);
    /// The same in the 64-bit range.
    static std::int64_t ParseLong(std::string_view text);
    /// Optional sign, digits with "," group separators, optional "." and
    /// fraction, optional exponent, surrounding white space; or "NaN",
    /// "Infinity", "-Infinity" in any letter case. Beyond the range is an error.
    static float ParseFloat(std::string_view text);
    /// The same for a double.
    static double ParseDouble(std::string_view text);
    /// "true" or "false" in any letter case, surrounding white space.
    static bool ParseBool(std::string_view text);
    /// Decimal integer in 0 … 255.
    static std::uint8_t ParseByte(std::string_view text);
    /// A text of exactly one UTF-16 code unit.
    static char16_t ParseChar(std::string_view text);
};

} // namespace Tech::Vesk::Persist
