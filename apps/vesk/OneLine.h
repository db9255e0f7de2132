#pragma once
// Text from outside (payloads, file names, extra texts) as the tool prints
// it: one line, whatever bytes it holds.

#include <string>
#include <string_view>

namespace Tech::Vesk::Cli {

/// `text` on one line: LF, CR and TAB as \n, \r and \t, a backslash as \\,
/// other control characters and bytes that are not UTF-8 as \xHH. Valid
/// UTF-8 beyond ASCII is kept as it is.
std::string OneLine(std::string_view text);

} // namespace Tech::Vesk::Cli
