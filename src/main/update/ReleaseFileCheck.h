#pragma once
// The one check of a release file on disk against its manifest entry:
// its size, then the SHA-256 of its bytes (read in chunks).

#include <optional>
#include <string>

#include "lite/data/ResInfo.h"

namespace Tech::Vesk::Update {

/// Why the file at `fullPath` is not the file `entry` describes, or none
/// when its size and SHA-256 match.
std::optional<std::string> ReleaseFileProblem(const std::string& fullPath, const Data::ResInfo& entry);

} // namespace Tech::Vesk::Update
