/*
 * The static accessors read and write one process-wide state object, so a value set through one is
 * what the next read returns. Opening a URL first checks its form, then logs it, and only with a
 * desktop session and the matching setting starts a separate process, which a detached thread
 * waits for. Quitting is handed to the current player and does nothing when there is none.
 */
#include "engine/Application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/internal/AppState.h"

extern char** environ;

namespace Engine {

namespace detail {
AppState& appState() {
    // Built on first use, so it is ready even for a call made while other static objects are being
    // initialized.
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

namespace {

// "scheme:rest" with a letter first, and nothing a terminal or a log line would misread.
bool isAbsoluteUrl(std::string_view url) {
    // The empty test must precede url[0]. The cast keeps bytes above 0x7f from becoming negative,
    // which is undefined for isalpha. Requiring a letter first also means the argument can't begin
    // with "-" and be taken for an option.
    if (url.empty() || url.size() > 4096 || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    // Checks only the text before the first colon: "a+b:x" passes, "my page:1" fails at the space.
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    // Bytes above 0x7f pass, so a URL may hold unencoded UTF-8.
    return std::all_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; });
}

bool hasDesktop() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no session.
    return (x11 && *x11) || (wayland && *wayland);
}

// Starts xdg-open with the URL as its one argument, its output discarded,
// and reaps it in the background so it never lingers as a zombie.
void spawnOpener(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens happen in the child, so this process keeps its own standard streams.
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH and returns the error number directly, which is why strerror
    // gets the result and not errno.
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Debug::LogError("Application.OpenURL cannot start xdg-open: " + std::string(std::strerror(error)));
        return;
    }
    // The pid is captured by value because the thread outlives this call.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

} // namespace

void Application::OpenURL(std::string_view url) {
    if (!isAbsoluteUrl(url)) {
        Debug::LogError("Application.OpenURL refused a text that is not an absolute URL (" + std::to_string(url.size()) +
                        " characters)");
        return;
    }
    // A string_view need not end in a null character; this copy supplies the one that c_str()
    // needs later.
    const std::string text(url);
    if (detail::appState().urlOpening == UrlOpening::LogOnly) {
        Debug::Log("Application.OpenURL " + text + " (only logged in this player)");
    } else if (!hasDesktop()) {
        Debug::Log("Application.OpenURL " + text + " (no desktop session to open it in)");
    } else {
        Debug::Log("Application.OpenURL " + text);
        spawnOpener(text);
    }
}

int QualitySettings::vSyncCount() { return detail::appState().vSyncCount; }
void QualitySettings::setVSyncCount(int count) { detail::appState().vSyncCount = std::max(count, 0); }

int Screen::width() { return detail::appState().screenWidth; }
int Screen::height() { return detail::appState().screenHeight; }
float Screen::dpi() { return detail::appState().dpi; }
int Screen::refreshRate() { return detail::appState().refreshRate; }

void Screen::SetResolution(int width, int height) {
    auto& state = detail::appState();
    // Negative sizes are stored as 0: (-5, 800) becomes 0 x 800.
    state.screenWidth = std::max(width, 0);
    state.screenHeight = std::max(height, 0);
}

} // namespace Engine
