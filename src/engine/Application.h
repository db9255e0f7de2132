#pragma once
// What the running application knows about itself.

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

/// Target platform of the build the player pretends to be.
enum class Platform { Android, IOS, Win, Mac };

/// What Application::OpenURL does with a URL.
enum class UrlOpening {
    System,  ///< hands it to the desktop (xdg-open, started without a shell) when there is one; logs it either way
    LogOnly  ///< only logs it (tests, servers)
};

/// Static facade over the application settings of the running player.
class Application {
public:
    /// The player's platform (Android when no player runs).
    static Platform platform();
    /// Read-only folder of the application package.
    static const std::filesystem::path& packagePath();
    /// Where the package's data files are: the package folder, or for a
    /// package that is an archive (an apk-like zip file)
    /// "jar:file://<archive>!/assets", which web requests read entry by entry.
    static std::string streamingAssetsPath();
    /// Writable data folder.
    static const std::filesystem::path& dataPath();
    /// Frames per second the real clock paces to; -1 (default) means the
    /// screen's refresh rate.
    static int targetFrameRate();
    static void setTargetFrameRate(int framesPerSecond);
    /// Always true: the stand-in is a device build, never an editor.
    static bool isPlaying() { return true; }
    /// Asks the running player to quit at the end of the current frame.
    static void Quit();
    /// Asks the operating system to open `url` (a web page, a store link):
    /// logged as "Application.OpenURL <url>", then, under UrlOpening::System
    /// on a machine with a desktop session, passed as one argument to
    /// xdg-open, started directly (no shell ever reads the URL). A text that
    /// is not an absolute URL ("scheme:...", no spaces or control
    /// characters) is refused with an engine error.
    static void OpenURL(std::string_view url);
};

/// Static facade over the rendering quality settings.
class QualitySettings {
public:
    /// Screen refreshes per frame (default 1, 0 = no vertical sync).
    /// Negative values are stored as 0.
    static int vSyncCount();
    static void setVSyncCount(int count);
};

/// Static facade over the screen of the running player.
class Screen {
public:
    /// Size in pixels (default 1080 x 1920).
    static int width();
    static int height();
    /// Dots per inch (default 440).
    static float dpi();
    /// Refreshes per second (default 60).
    static int refreshRate();
    /// Changes the size, as a rotation or a window resize would.
    static void SetResolution(int width, int height);
};

} // namespace Engine
