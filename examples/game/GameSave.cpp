/*
 * Places the property store in its own folder below the data folder and waits for the save queue
 * that writes it.
 */
#include "GameSave.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "lite/log/Log.h"
#include "lite/persist/DataPersistManager.h"
#include "lite/persist/source/TextFilesSource.h"

namespace Game {

using Tech::Vesk::Persist::DataPersistManager;

// The save holds nothing secret, so its files are plain text (no data key).
GameSave::GameSave(const std::string& dataFolder)
    : props_(std::make_shared<Tech::Vesk::Persist::Source::TextFilesSource>(
          (std::filesystem::path(dataFolder) / kFolder).string(), std::nullopt)) {}

void GameSave::RecordScore(int score) {
    // An equal score sets nothing, so it queues no write.
    if (score > bestScore()) props_.SetInt("best_score", score);
}

bool GameSave::Flush(std::int64_t timeoutMS) {
    // A steady clock keeps the wait right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMS);
    // Completion is tested before the deadline, so a timeout of 0 still succeeds when the queue is
    // done.
    while (!DataPersistManager::IsCompleted()) {
        if (std::chrono::steady_clock::now() >= end) {
            Tech::Vesk::Logger::Log::Warn("PuzzleGame: the save queue has not written everything yet");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace Game
