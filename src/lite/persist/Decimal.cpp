/*
 * Converts scaled base-10 numbers to and from text and compares them by value. The magnitude is
 * stored as three 32-bit words; ToString and operator== join them into one 128-bit integer, and
 * Parse builds such an integer and splits it. The sign and scale are held apart from the
 * magnitude, and zero never carries a sign.
 */
#include "lite/persist/Decimal.h"

#include "lite/data/utils/AsciiText.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace Tech::Vesk::Persist {

namespace {

__extension__ typedef unsigned __int128 U128;

// 2^96 - 1. Ten times this plus 9 still fits in U128, so Parse can compute first and compare
// afterwards.
constexpr U128 MaxMagnitude = (static_cast<U128>(1) << 96) - 1;

using Utils::Ascii::IsDigit;
using Utils::Ascii::IsSpace;
using Utils::Ascii::Trim;

std::invalid_argument notADecimal(std::string_view text) {
    return std::invalid_argument("\"" + std::string(text) + "\" is not a decimal number");
}

} // namespace

Decimal::Decimal(std::int64_t units, int scale) {
    if (scale < 0 || scale > MaxScale) throw std::out_of_range("decimal scale must be 0 to 28");
    // Negating units + 1 and adding the 1 back as unsigned avoids signed overflow: for -2^63 it
    // gives 2^63 - 1, then 2^63. hi_ stays 0, since 64 bits fill two words.
    const std::uint64_t magnitude =
        units < 0 ? static_cast<std::uint64_t>(-(units + 1)) + 1 : static_cast<std::uint64_t>(units);
    lo_ = static_cast<std::uint32_t>(magnitude);
    mid_ = static_cast<std::uint32_t>(magnitude >> 32);
    scale_ = static_cast<std::uint8_t>(scale);
    negative_ = units < 0;
}

std::string Decimal::ToString() const {
    U128 m = (static_cast<U128>(hi_) << 64) | (static_cast<U128>(mid_) << 32) | lo_;
    std::string digits;
    // Digits come out lowest first, and the do loop gives zero its one digit. Padding then leaves
    // a digit before the point: 5 at scale 2 collects "500", which reverses to "005" and is
    // written "0.05".
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    while (digits.size() <= scale_) digits.push_back('0');
    std::reverse(digits.begin(), digits.end());
    if (scale_ > 0) digits.insert(digits.end() - scale_, '.');
    if (negative_) digits.insert(digits.begin(), '-');
    return digits;
}

Decimal Decimal::Parse(std::string_view text) {
    std::string_view rest = Trim(text);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // A second point lands in the fraction and fails the digit test. One side may be empty, so
    // ".5" and "5." are accepted but "." is not.
    const std::size_t point = rest.find('.');
    const std::string_view whole = rest.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
    if (whole.empty() && fraction.empty()) throw notADecimal(text);
    if (!std::all_of(whole.begin(), whole.end(), IsDigit) || !std::all_of(fraction.begin(), fraction.end(), IsDigit))
        throw notADecimal(text);

    U128 m = 0;
    for (char c : whole) {
        m = m * 10 + static_cast<unsigned>(c - '0');
        if (m > MaxMagnitude) throw std::out_of_range("\"" + std::string(text) + "\" is too large for a decimal");
    }
    int scale = 0;
    std::size_t used = 0;
    // Stops at 28 digits or at the first digit that would pass 96 bits; that digit alone decides
    // the rounding.
    for (; used < fraction.size() && scale < MaxScale; ++used) {
        const U128 next = m * 10 + static_cast<unsigned>(fraction[used] - '0');
        if (next > MaxMagnitude) break;
        m = next;
        ++scale;
    }
    if (used < fraction.size() && fraction[used] >= '5') {
        ++m;
        // Rounding up can reach 2^96. One fraction digit is then given up and the value rounded
        // again, or the text is refused when there is none to give.
        if (m > MaxMagnitude) {
            if (scale == 0) throw std::out_of_range("\"" + std::string(text) + "\" is too large for a decimal");
            m = (m + 5) / 10;
            --scale;
        }
    }
    Decimal d;
    d.lo_ = static_cast<std::uint32_t>(m);
    d.mid_ = static_cast<std::uint32_t>(m >> 32);
    d.hi_ = static_cast<std::uint32_t>(m >> 64);
    d.scale_ = static_cast<std::uint8_t>(scale);
    // "-0.0" loses its sign here, so it is written "0.0".
    d.negative_ = negative && m != 0;
    return d;
}

// Both errors that Parse throws itself derive from std::logic_error; others, such as
// std::bad_alloc, still reach the caller.
std::optional<Decimal> Decimal::TryParse(std::string_view text) {
    try {
        return Parse(text);
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

bool operator==(const Decimal& a, const Decimal& b) {
    // Compare in lowest terms: trailing fraction zeros do not change the value.
    auto normal = [](const Decimal& d) {
        // Both 1.5 and 1.50 become magnitude 15 with scale 1.
        U128 m = (static_cast<U128>(d.hi_) << 64) | (static_cast<U128>(d.mid_) << 32) | d.lo_;
        int scale = d.scale_;
        while (scale > 0 && m % 10 == 0) {
            m /= 10;
            --scale;
        }
        return std::make_tuple(m, m == 0 ? 0 : scale, m != 0 && d.negative_);
    };
    return normal(a) == normal(b);
}

} // namespace Tech::Vesk::Persist
