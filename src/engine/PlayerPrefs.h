#pragma once
// Player preferences: small values kept by key across runs, in the data
// folder's "player_prefs.json". They are read at their first use after the
// player starts and written by Save and when the player quits. Main thread
// only; Player::Shutdown forgets what it holds in memory.

#include <string>
#include <string_view>

namespace Engine {

class PlayerPrefs {
public:
    PlayerPrefs() = delete;

    /// The text stored under `key`, or `fallback` when none is (or the key holds a number).
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static void SetString(std::string_view key, std::string_view value);
    /// The whole number stored under `key`, or `fallback`.
    static int GetInt(std::string_view key, int fallback = 0);
    static void SetInt(std::string_view key, int value);
    /// The number stored under `key` (a whole number counts too), or `fallback`.
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes the preferences to the data folder now (atomically: a crash
    /// leaves the old file or the new one). A failure is an engine error.
    static void Save();

    /// The file they are kept in, inside the data folder.
    static constexpr std::string_view kFileName = "player_prefs.json";

    /// Writes them if they changed since the last write, then forgets them
    /// (Player::Quit and Shutdown).
    static void SaveAndForget();
};

} // namespace Engine
