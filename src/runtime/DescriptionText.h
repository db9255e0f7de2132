#pragma once
// The small text form shared by metadata files and module descriptions:
// a first line "<format> <version>", then one "<key> <value>" line each.
//
//   vesk-aot-metadata 1
//   module VeskClient.dll
//   compiler gcc 12
//
// Texts come from files that may be damaged or forged, so reading is
// bounded (size, line count, printable ASCII only) and every refusal says
// why. Not part of the public interface.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime::detail {

struct DescriptionText {
    std::string format;
    int version = 0;
    /// (key, value) in file order; a key appears at most once.
    std::vector<std::pair<std::string, std::string>> entries;

    /// The value of `key`, or null.
    const std::string* Find(std::string_view key) const;
};

/// Longest description read, in bytes.
inline constexpr std::size_t kMaxDescriptionBytes = 16 * 1024;

/// Reads `text` (up to its first NUL); nothing, with the reason in `error`,
/// when it is not in the form above.
std::optional<DescriptionText> ReadDescription(std::string_view text, std::string& error);

} // namespace Runtime::detail
