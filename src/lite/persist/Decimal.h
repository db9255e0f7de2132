#pragma once
// Decimal: a base-10 number of up to 29 significant digits (a 96-bit
// magnitude) with a scale of 0 to 28 fraction digits, which its text form
// keeps: Decimal(150, 2) is written "1.50". Equality compares values, so
// 1.5 equals 1.50.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tech::Vesk::Persist {

/// A scaled base-10 number.
class Decimal {
public:
    /// Largest number of fraction digits.
    static constexpr int MaxScale = 28;

    /// Zero with scale 0.
    Decimal() = default;
    /// `units` × 10^-`scale`; throws std::out_of_range for a scale outside 0 … 28.
    explicit Decimal(std::int64_t units, int scale = 0);

    /// The invariant text: digits, "." before the last Scale() of them, "-"
    /// for negatives (never for zero).
    std::string ToString() const;
    /// An optional sign, digits, optionally "." and digits, surrounded by
    /// white space; no exponent. Digits beyond what fits are rounded half away
    /// from zero. Throws std::invalid_argument for any other text and
    /// std::out_of_range for a value beyond 96 bits.
    static Decimal Parse(std::string_view text);
    /// Parse, none instead of an error.
    static std::optional<Decimal> TryParse(std::string_view text);

    /// The number of fraction digits kept.
    int Scale() const { return scale_; }
    /// Whether the value is below zero.
    bool IsNegative() const { return negative_; }

    friend bool operator==(const Decimal& a, const Decimal& b);

private:
    std::uint32_t lo_ = 0, mid_ = 0, hi_ = 0; // magnitude, least significant word first
    std::uint8_t scale_ = 0;
    bool negative_ = false;
};

} // namespace Tech::Vesk::Persist
