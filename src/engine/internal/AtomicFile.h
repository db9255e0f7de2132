#pragma once
// Whole-file replacement that a crash cannot tear: the bytes go to a
// temporary file beside the target, are flushed to the device, and the
// temporary file is renamed over the target (then the folder is flushed).
// Not part of the public interface.

#include <filesystem>
#include <span>
#include <string>

namespace Engine::detail {

/// Replaces `path` with `bytes`; false with the reason in `error`.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const char> bytes, std::string& error);

} // namespace Engine::detail
