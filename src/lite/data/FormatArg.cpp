/*
 * Turns the stored value into text through one visitor overload per kind; empty and string values
 * ignore the format, the others hand it on.
 */
#include "lite/data/FormatArg.h"

#include <stdexcept>

#include "lite/data/FormatException.h"
#include "lite/data/NumberFormat.h"

namespace Tech::Vesk::I18n {

std::string FormatArg::Text(std::string_view format) const {
    struct Visitor {
        std::string_view format;
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& text) const { return text; }
        // The value was widened to 64 bits, so its original width goes along, 2 for a 16-bit
        // integer.
        std::string operator()(const Signed& n) const { return NumberFormat::FormatInteger(n.value, n.bytes, format); }
        std::string operator()(std::uint64_t n) const { return NumberFormat::FormatUnsigned(n, format); }
        std::string operator()(double n) const { return NumberFormat::FormatDouble(n, format); }
        std::string operator()(float n) const { return NumberFormat::FormatSingle(n, format); }
        std::string operator()(const Utils::DateTime& time) const {
            try {
                return time.ToString(format);
            } catch (const std::invalid_argument& e) {
                // I18nEngine::GetText catches only FormatException, so a refused date format has
                // to become one to be logged there.
                throw FormatException(e.what());
            }
        }
    };
    return std::visit(Visitor{format}, value_);
}

} // namespace Tech::Vesk::I18n
