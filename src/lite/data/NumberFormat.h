#pragma once
// NumberFormat: the numeric format strings of composite format items, under
// the invariant culture ("." decimal point, "," groups of three, "-" sign,
// "¤" currency, "n %" percent), as every other build of the system formats
// its localised texts.
//
// Standard specifiers, a letter and an optional precision 0..99:
//   C  currency        "¤1,234.50", negative "(¤1,234.50)"; precision 2
//   D  decimal         integers only; precision = least digits ("007")
//   E  exponential     "1.234500E+003"; precision 6; e gives "e+003"
//   F  fixed point     "1234.50"; precision 2
//   G  general         fixed, or "E+XX" from an exponent of the precision
//                      or below -5; precision = significant digits
//                      (default: all, see below)
//   N  number          "1,234.50"; precision 2
//   P  percent         the value times 100, "12.50 %"; precision 2
//   R  round trip      as G for floating point
//   X  hexadecimal     integers only, two's complement in the value's own
//                      width; precision = least digits; x for a-f
// Anything else is a custom pattern: 0 (digit or zero), # (digit), ".",
// "," (groups, or /1000 each when it stands just before the point), %
// (x100), ‰ (x1000), E0/E+0/E-0 exponents, 'text' and "text", \c, and up
// to three sections "positive;negative;zero".
//
// Floating point:
//   - the default text (G, R, empty) is the shortest that reads back as the
//     same value, as in .NET Core 3.0 and later and as ToText gives it, in
//     fixed form unless its exponent is 15 or more (7 for float) or below
//     -5: 1e20 -> "1E+20", 1e-5 -> "1E-05", 0.1 + 0.2 -> "0.30000000000000004";
//   - a precision rounds the exact binary value to nearest, as .NET Core
//     3.0 and later do: 1.005 F2 -> "1.00", since the double nearest 1.005
//     lies below it; a tie goes away from zero, as in .NET Framework and
//     Mono and as a player expects of a shown price or percentage: 2.5 F0
//     -> "3", 0.125 P0 -> "13 %" (.NET Core rounds such ties to even);
//   - custom patterns round the value's 15 significant digits (7 for
//     float) half away from zero, as every .NET does: 1.005 "0.00" -> "1.01";
//   - a negative value keeps its sign when it rounds to zero ("-0.00");
//     NaN, infinities: "NaN", "Infinity", "-Infinity" whatever the format.
// An unknown specifier letter, a precision above 99, or D or X for floating
// point throw FormatException("Format specifier was invalid.").

#include <cstdint>
#include <string>
#include <string_view>

#include "lite/data/FormatException.h"

namespace Tech::Vesk::I18n {

/// Static numeric formatter.
class NumberFormat {
public:
    /// A signed integer of `bytes` bytes (1, 2, 4 or 8: the width X shows).
    static std::string FormatInteger(std::int64_t value, int bytes, std::string_view format);
    /// An unsigned integer.
    static std::string FormatUnsigned(std::uint64_t value, std::string_view format);
    static std::string FormatDouble(double value, std::string_view format);
    static std::string FormatSingle(float value, std::string_view format);
};

} // namespace Tech::Vesk::I18n
