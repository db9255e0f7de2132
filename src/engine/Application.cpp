#include "engine/Application.h"

#include <algorithm>

#include "engine/Player.h"
#include "engine/internal/AppState.h"

namespace Engine {

namespace detail {
AppState& appState() {
    static AppState state;
    return state;
}
} // namespace detail

Platform Application::platform() { return detail::appState().platform; }
const std::filesystem::path& Application::packagePath() { return detail::appState().packagePath; }
std::string Application::streamingAssetsPath() {
    const auto& package = detail::appState().packagePath;
    std::error_code error;
    if (std::filesystem::is_regular_file(package, error)) return "jar:file://" + package.string() + "!/assets";
    return package.string();
}

const std::filesystem::path& Application::dataPath() { return detail::appState().dataPath; }
int Application::targetFrameRate() { return detail::appState().targetFrameRate; }
void Application::setTargetFrameRate(int framesPerSecond) { detail::appState().targetFrameRate = framesPerSecond; }

void Application::Quit() {
    if (Player* player = Player::current()) player->RequestQuit();
}

int QualitySettings::vSyncCount() { return detail::appState().vSyncCount; }
void QualitySettings::setVSyncCount(int count) { detail::appState().vSyncCount = std::max(count, 0); }

int Screen::width() { return detail::appState().screenWidth; }
int Screen::height() { return detail::appState().screenHeight; }
float Screen::dpi() { return detail::appState().dpi; }
int Screen::refreshRate() { return detail::appState().refreshRate; }

void Screen::SetResolution(int width, int height) {
    auto& state = detail::appState();
    state.screenWidth = std::max(width, 0);
    state.screenHeight = std::max(height, 0);
}

} // namespace Engine
