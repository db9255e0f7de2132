#pragma once
// Helpers of the network tests: running frames until a condition holds
// while the network does its work, and counting open file descriptors.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "engine/Network.h"
#include "engine/Player.h"

namespace Tech::Vesk::Testing {

/// Open file descriptors of this process.
inline int OpenFileCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

/// Runs frames of `dt` seconds (0: the manual clock stands still), waiting
/// for network activity between them, until `done` holds; false when it
/// still does not after `limit` of real time (a bound for a broken test,
/// never a guess at how long the network takes).
inline bool RunFramesUntil(Engine::Player& player, const std::function<bool()>& done, float dt = 0.0f,
                           std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Engine::Network::WaitForActivity(std::chrono::milliseconds(5));
        player.Step(dt);
    }
    return true;
}

} // namespace Tech::Vesk::Testing
