#pragma once
// GameSave: what the game keeps between runs, in a property store over one
// data file per value in the folder "puzzle" of the data folder: the best
// score, the level to play next (its place in the level table), the levels
// won and the chosen language. Values are written by the save queue's
// worker; the game waits for it (Flush) at its checkpoints, the end of a
// level and a change of language, so what the screen shows is what a crash
// keeps, and a replay writes (and logs) its files at the same points.

#include <cstdint>
#include <memory>
#include <string>

#include "lite/persist/PropsSaveData.h"

namespace Game {

class GameSave {
public:
    /// The save folder below the data folder.
    static constexpr const char* kFolder = "puzzle";

    /// Opens (creating when missing) the save folder in `dataFolder`.
    explicit GameSave(const std::string& dataFolder);

    int bestScore() const { return props_.GetInt("best_score"); }
    int nextLevel() const { return props_.GetInt("next_level"); }
    int levelsWon() const { return props_.GetInt("levels_won"); }
    std::string language() const { return props_.GetString("language").value_or("en"); }

    /// Keeps the best of `score` and the best so far.
    void RecordScore(int score);
    void SetNextLevel(int index) { props_.SetInt("next_level", index); }
    void AddLevelWon() { props_.SetInt("levels_won", levelsWon() + 1); }
    void SetLanguage(const std::string& code) { props_.SetString("language", code); }

    /// Waits at most `timeoutMS` for the save queue to write everything;
    /// false (logged) when it has not.
    static bool Flush(std::int64_t timeoutMS);

private:
    Tech::Vesk::Persist::PropsSaveData props_;
};

} // namespace Game
