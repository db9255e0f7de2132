#pragma once
// The error of a malformed composite format or format item.

#include "lite/core/Exception.h"

namespace Tech::Vesk::I18n {

/// The format text is malformed, names an argument that was not given, or
/// gives a value a format specifier it does not take.
class FormatException : public VeskException {
public:
    using VeskException::VeskException;
};

} // namespace Tech::Vesk::I18n
