#pragma once
// Player preferences: small values under string keys, each key holding an
// int, a float or a string. Main thread only.
//
// The preferences live in one file, "playerprefs.json" in the data folder:
// read when the player starts, and replaced as a whole (atomically: a crash
// leaves the old or the new file) by Save, and when the player shuts down
// with unsaved changes. A file that cannot be read is reported in the
// engine log and left untouched until the next save replaces it.

#include <string>
#include <string_view>

namespace Engine {

/// Static facade over the preferences of the running player.
class PlayerPrefs {
public:
    static constexpr const char* kFileName = "playerprefs.json";

    /// Stores a value under `key`, replacing whatever the key held (of any
    /// type). Keys and strings must be UTF-8 (std::invalid_argument).
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    /// The value of `key`, or `defaultValue` when the key is absent or holds
    /// another type.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    /// Writes the preferences to their file when anything changed since
    /// the last save; false (engine error logged) when the file cannot be
    /// written, the changes then stay unsaved.
    static bool Save();
};

} // namespace Engine
