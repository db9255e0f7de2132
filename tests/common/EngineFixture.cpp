/*
 * Gives each test its own folders, log capture and player, and takes them down in the reverse
 * order.
 */
#include "common/EngineFixture.h"

#include <unistd.h>

#include <atomic>
#include <string>
#include <system_error>

namespace Tech::Vesk::Testing {
namespace {
std::atomic<int> folderCounter{0};
}

EngineFixture::EngineFixture(Engine::Platform platform) : platform_(platform) {}

EngineFixture::~EngineFixture() = default;

void EngineFixture::SetUp() {
    // The process id separates test processes running in parallel, the counter the tests within
    // one process.
    folder_ = std::filesystem::temp_directory_path() /
              ("vesk-test-" + std::to_string(::getpid()) + "-" + std::to_string(folderCounter++));
    std::filesystem::create_directories(packagePath());
    std::filesystem::create_directories(dataPath());

    Engine::PlayerConfig config;
    config.platform = platform();
    config.clock = Engine::ClockMode::Manual;
    config.echoLogToConsole = false;
    config.packagePath = packagePath();
    config.dataPath = dataPath();
    ConfigurePlayer(config);

    // Capturing begins before the player starts and ends after it shuts down, so lines from both
    // phases are recorded.
    log_ = std::make_unique<EngineLogCapture>();
    player_ = &Engine::Player::Start(config);
}

void EngineFixture::TearDown() {
    Engine::Player::Shutdown();  // nothing to do if the test already did it
    player_ = nullptr;
    log_.reset();
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void EngineFixture::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) player_->Step(dt);
}

} // namespace Tech::Vesk::Testing
