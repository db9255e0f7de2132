#pragma once
// CompositeFormat: fills the items "{0}", "{1}", ... of a localised text
// with its arguments, in the composite format the localisation files of
// every build of the system are written in:
//   {index[,alignment][:format]}   "{{" and "}}" stand for "{" and "}"
// The format part (in which "{{" and "}}" are its braces) is applied to the
// argument as FormatArg::Text does: "{0:D3}" of 7 is "007", "{0:N2}" of
// 1234.5 is "1,234.50", "{0:yyyy-MM-dd}" of a date is its day. A positive
// alignment pads the formatted text on the left to that many UTF-16 units,
// a negative one on the right: "{0,-8:F2}" of 2.5 is "2.50    ".

#include <span>
#include <string>
#include <string_view>

#include "lite/data/FormatArg.h"
#include "lite/data/FormatException.h"

namespace Tech::Vesk::I18n {

/// Static composite formatter.
class CompositeFormat {
public:
    /// `format` with every item replaced by its formatted argument; throws
    /// FormatException for a malformed format, an index past the arguments,
    /// or a format part its argument does not take.
    static std::string Format(std::string_view format, std::span<const FormatArg> args);
    /// The same with text arguments, which show as they are.
    static std::string Format(std::string_view format, std::span<const std::string> args);
};

} // namespace Tech::Vesk::I18n
