#pragma once
// Which names may become data files, and which files of a save directory
// are not data files at all.

#include <string>
#include <string_view>

namespace Tech::Vesk::Persist::detail {

/// Whether `name` is one plain file name: not empty, not "." or "..", and
/// free of "/", "\" and NUL, so that it can only name a file directly
/// inside its directory.
bool IsPlainFileName(std::string_view name);

/// Whether `name` is the temporary file that an atomic replace writes
/// beside its target (".<target>.<pid>.<n>.tmp"); one is left behind when
/// the process dies during the write and holds no save data.
bool IsWriteLeftover(std::string_view name);

/// `name` as an error line shows it, a NUL spelled "\0".
std::string NameText(std::string_view name);

} // namespace Tech::Vesk::Persist::detail
