#pragma once
// GoogleTest fixture for tests that need the engine, the engine's own tests
// among them: a player on the manual clock with its console echo off, the
// engine log captured, and a fresh package and data folder per test.
// Engine-only: no framework headers.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/EngineLogCapture.h"
#include "engine/Player.h"

namespace Tech::Vesk::Testing {

/// Starts a player in SetUp and shuts it down in TearDown.
class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(Engine::Platform platform = Engine::Platform::Android);
    ~EngineFixture() override;

    void SetUp() override;
    void TearDown() override;

    /// The platform the player runs as (the constructor's, unless overridden).
    virtual Engine::Platform platform() const { return platform_; }
    /// Adjusts the configuration just before the player starts.
    virtual void ConfigurePlayer(Engine::PlayerConfig& /*config*/) {}

    /// Runs `frames` frames of `dt` seconds each.
    void StepFrames(int frames, float dt = 1.0f / 60.0f);

    /// Every engine log line since SetUp (until TearDown ends).
    EngineLogCapture& engineLog() { return *log_; }
    Engine::Player& player() { return *player_; }
    /// The test's own folder: "package" and "data" below it exist at SetUp
    /// and the whole folder is removed at TearDown.
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path packagePath() const { return folder_ / "package"; }
    std::filesystem::path dataPath() const { return folder_ / "data"; }

private:
    Engine::Platform platform_;
    std::filesystem::path folder_;
    std::unique_ptr<EngineLogCapture> log_;
    Engine::Player* player_ = nullptr;
};

} // namespace Tech::Vesk::Testing
