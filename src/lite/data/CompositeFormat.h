#pragma once
// CompositeFormat: fills the items "{0}", "{1}", ... of a localised text
// with argument texts, in the composite format the localisation files of
// every build of the system are written in:
//   {index[,alignment][:format]}   "{{" and "}}" stand for "{" and "}"
// A positive alignment pads the text on the left, a negative one on the
// right; the format part is accepted and not applied, since arguments
// arrive as texts (their ToText form).

#include <span>
#include <string>
#include <string_view>

#include "lite/core/Exception.h"

namespace Tech::Vesk::I18n {

/// The format text is malformed or names an argument that was not given.
class FormatException : public VeskException {
public:
    using VeskException::VeskException;
};

/// Static composite formatter.
class CompositeFormat {
public:
    /// `format` with every item replaced by its argument; throws FormatException.
    static std::string Format(std::string_view format, std::span<const std::string> args);
};

} // namespace Tech::Vesk::I18n
