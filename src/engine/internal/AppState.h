#pragma once
// Application, screen and quality settings that the player writes and the
// facades read. Not part of the public interface.

#include <filesystem>

#include "engine/Application.h"

namespace Engine::detail {

/// Settings of the running player (defaults while none runs).
struct AppState {
    Platform platform = Platform::Android;
    std::filesystem::path packagePath;
    std::filesystem::path dataPath;
    int targetFrameRate = -1;
    int vSyncCount = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
    float dpi = 440.0f;
    int refreshRate = 60;
    UrlOpening urlOpening = UrlOpening::System;
};

AppState& appState();

} // namespace Engine::detail
