#pragma once
// The player's hooks into the preferences. Not part of the public interface.

#include <filesystem>

namespace Engine::detail {

/// Forgets the preferences in memory and reads those of `dataFolder`.
void LoadPlayerPrefs(const std::filesystem::path& dataFolder);
/// Saves unsaved changes, then forgets the preferences.
void ClosePlayerPrefs();

} // namespace Engine::detail
