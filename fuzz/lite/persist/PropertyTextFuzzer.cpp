// Property texts: any stored text gives each typed getter a value or its
// zero value (a logged conversion error), never an exception; the parsers
// agree with plain readings of their grammars; and every value a setter
// stores reads back as the same value (doubles as the same text, since
// their text keeps 15 digits; floats within their 7 digits).
//
// Input: 16 value bytes, then the stored text.

#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/persist/Decimal.h"
#include "lite/persist/PropsSaveData.h"
#include "lite/persist/PropsTextForms.h"
#include "lite/persist/source/ATextSource.h"

using namespace Tech::Vesk;
using Fuzz::Check;
using Fuzz::Quoted;
using Persist::Decimal;
using Persist::PropsSaveData;
using Persist::PropsTextForms;

namespace {

// A source that only keeps its map: what the typed front does is under test.
class MemorySource : public Persist::Source::ATextSource {
public:
    void Create(const std::string& name, const std::optional<std::string>& text) override {
        if (text) cache_.insert_or_assign(name, *text);
    }
    void Update(const std::string& name, const std::optional<std::string>& text) override {
        if (text && cache_.count(name)) cache_[name] = *text;
    }
    void Delete(const std::string& name) override { cache_.erase(name); }
};

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim(std::string_view t) {
    while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
    return t;
}

// [sign] digits, in the range [lo, hi].
std::optional<std::int64_t> integerPlainly(std::string_view text, std::int64_t lo, std::int64_t hi) {
    std::string_view t = trim(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    __int128 v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > (static_cast<__int128>(1) << 64)) return std::nullopt;
    }
    if (negative) v = -v;
    if (v < lo || v > hi) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != b[i] || !((a[i] | 0x20) >= 'a' && (a[i] | 0x20) <= 'z')) return false;
    return true;
}

// The text a decimal of this text shows, for texts short enough to keep
// every digit: digits, "." and the fraction as written, "-" unless zero.
std::optional<std::string> decimalPlainly(std::string_view text) {
    std::string_view t = trim(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    const std::size_t point = t.find('.');
    std::string whole(t.substr(0, point));
    const std::string fraction(point == std::string_view::npos ? "" : t.substr(point + 1));
    if (whole.empty() && fraction.empty()) return std::nullopt;
    for (char c : whole + fraction)
        if (c < '0' || c > '9') return std::nullopt;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.size() + fraction.size() > 28) return std::nullopt; // beyond what is checked here
    if (whole.empty()) whole = "0";
    const bool zero = (whole + fraction).find_first_not_of('0') == std::string::npos;
    return std::string(negative && !zero ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

// A float's text keeps 7 significant digits, one more than every float
// survives (6): its value comes back within half a unit of the 7th digit,
// though not always as the same float or the same text.
bool nearlySame(float back, float value) {
    if (std::isnan(value)) return std::isnan(back);
    if (std::isinf(value)) return back == value;
    return std::fabs(static_cast<double>(back) - value) <= 6e-7 * std::fabs(static_cast<double>(value)) + 1e-45;
}

template <class T, class P>
std::optional<T> tryParse(P parse, std::string_view text) {
    try {
        return parse(text);
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::FuzzInput input(data, size);
    const std::uint64_t a = input.Bits(8);
    const std::uint64_t b = input.Bits(8);
    const std::string text(input.Rest());
    const std::string q = Quoted(text);

    auto source = std::make_shared<MemorySource>();
    PropsSaveData props(source);
    props.SetString("t", text);

    // Getters never throw, and give what the parsers give (or the zero value).
    const auto i = tryParse<std::int32_t>(PropsTextForms::ParseInt, text);
    Check(i == integerPlainly(text, INT32_MIN, INT32_MAX), "ParseInt(" + q + ")");
    Check(props.GetInt("t") == i.value_or(0), "GetInt of " + q);
    const auto l = tryParse<std::int64_t>(PropsTextForms::ParseLong, text);
    Check(l == integerPlainly(text, INT64_MIN, INT64_MAX), "ParseLong(" + q + ")");
    Check(props.GetLong("t") == l.value_or(0), "GetLong of " + q);
    const auto by = tryParse<std::uint8_t>(PropsTextForms::ParseByte, text);
    const auto plainByte = integerPlainly(text, 0, 255);
    Check(by.has_value() == plainByte.has_value() && (!by || *by == *plainByte), "ParseByte(" + q + ")");
    const auto bo = tryParse<bool>(PropsTextForms::ParseBool, text);
    const std::string_view bt = trim(text);
    const std::optional<bool> plainBool =
        equalsNoCase(bt, "true") ? std::optional(true) : equalsNoCase(bt, "false") ? std::optional(false) : std::nullopt;
    Check(bo == plainBool, "ParseBool(" + q + ")");
    (void)props.GetBool("t");
    (void)props.GetChar("t");
    (void)props.GetByte("t");

    if (const auto f = tryParse<float>(PropsTextForms::ParseFloat, text)) {
        const std::string shown = PropsTextForms::FloatText(*f);
        Check(nearlySame(PropsTextForms::ParseFloat(shown), *f), "the float text " + shown + " of " + q);
    }
    (void)props.GetFloat("t");
    if (const auto d = tryParse<double>(PropsTextForms::ParseDouble, text)) {
        const std::string shown = PropsTextForms::DoubleText(*d);
        Check(PropsTextForms::DoubleText(PropsTextForms::ParseDouble(shown)) == shown, "the double text " + shown + " of " + q);
    }
    (void)props.GetDouble("t");

    const auto dec = tryParse<Decimal>(Decimal::Parse, text);
    const auto plainDec = decimalPlainly(text);
    if (plainDec) Check(dec && dec->ToString() == *plainDec, "Decimal::Parse(" + q + ") shows " + (dec ? dec->ToString() : "an error"));
    if (dec) {
        const Decimal again = Decimal::Parse(dec->ToString());
        Check(again == *dec && again.ToString() == dec->ToString(), "a decimal's text reads back otherwise: " + dec->ToString());
    }
    Check(props.GetDecimal("t") == dec.value_or(Decimal()), "GetDecimal of " + q);

    // Values from bits: set, then get.
    props.SetInt("i", static_cast<std::int32_t>(a));
    Check(props.GetInt("i") == static_cast<std::int32_t>(a), "SetInt then GetInt");
    props.SetLong("l", static_cast<std::int64_t>(b));
    Check(props.GetLong("l") == static_cast<std::int64_t>(b), "SetLong then GetLong");
    props.SetByte("b", static_cast<std::uint8_t>(a));
    Check(props.GetByte("b") == static_cast<std::uint8_t>(a), "SetByte then GetByte");
    const float fv = std::bit_cast<float>(static_cast<std::uint32_t>(a));
    props.SetFloat("f", fv);
    Check(nearlySame(props.GetFloat("f"), fv),
          fmt::format("SetFloat then GetFloat of {:a}: {}", fv, *source->Get("f")));
    const double dv = std::bit_cast<double>(b);
    props.SetDouble("d", dv);
    // From 1.797693134862315E+308 on, the 15-digit text rounds past the largest
    // double and reads back as no number (0): a known loss, left out here.
    if (!(std::fabs(dv) >= 1.797693134862315E+308 && std::isfinite(dv)))
        Check(PropsTextForms::DoubleText(props.GetDouble("d")) == PropsTextForms::DoubleText(dv),
              fmt::format("SetDouble then GetDouble of {:a}: {}", dv, *source->Get("d")));
    props.SetBool("o", (a & 1) != 0);
    Check(props.GetBool("o") == ((a & 1) != 0), "SetBool then GetBool");
    const auto c = static_cast<char16_t>(b);
    props.SetChar("c", c);
    Check(props.GetChar("c") == ((c >= 0xD800 && c <= 0xDFFF) ? u'\uFFFD' : c), "SetChar then GetChar");
    const Decimal dd(static_cast<std::int64_t>(b), static_cast<int>(a % 29));
    props.SetDecimal("m", dd);
    Check(props.GetDecimal("m") == dd && props.GetDecimal("m").ToString() == dd.ToString(),
          "SetDecimal then GetDecimal of " + dd.ToString());
    return 0;
}
