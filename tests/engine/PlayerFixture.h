#pragma once
// A player on the manual clock for the engine's own tests (which link only
// the engine, so they cannot use tests/common/EngineFixture).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/LogCapture.h"
#include "engine/Player.h"

namespace EngineTests {

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("vesk-engine-test-" + std::to_string(::getpid()));
        Engine::PlayerConfig config;
        config.echoLogToConsole = false;
        config.packagePath = folder_ / "package";
        config.dataPath = folder_ / "data";
        Configure(config);
        log_.emplace();
        player_ = &Engine::Player::Start(config);
    }

    void TearDown() override {
        Engine::Player::Shutdown();
        log_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    /// Lets a test adjust the configuration before the player starts.
    virtual void Configure(Engine::PlayerConfig& /*config*/) {}

    void StepFrames(int frames, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) player_->Step(dt);
    }

    Engine::Player& player() { return *player_; }
    Engine::LogCapture& engineLog() { return *log_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::optional<Engine::LogCapture> log_;
    Engine::Player* player_ = nullptr;
};

} // namespace EngineTests
