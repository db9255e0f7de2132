/*
 * Checks how Application::OpenURL treats a text and which EventSystem counts as the current one.
 * The fixtures hand a UrlOpening mode to the player's configuration, and the tests read the
 * outcome from the engine log. The refusal test walks through malformed texts, and the system-mode
 * test first takes the desktop variables out of the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "PlayerFixture.h"
#include "engine/Application.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"

namespace EngineTests {
namespace {

// Sets an environment variable for a scope, and puts the old value back.
class ScopedEnv {
public:
    // Copies the old value at once, since the pointer getenv returns may not survive the setenv or
    // unsetenv below. A null `value` unsets the variable for the scope.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive this object; string literals do.
    const char* name_;
    // Empty when the variable was unset, which the destructor restores as unset and not as an
    // empty value.
    std::optional<std::string> old_;
};

class OpenUrlTest : public PlayerFixture {
protected:
    void Configure(Engine::PlayerConfig& config) override { config.urlOpening = opening; }
    Engine::UrlOpening opening = Engine::UrlOpening::LogOnly;
};

TEST_F(OpenUrlTest, UrlIsLoggedAndNotOpenedWhenOnlyLogging) {
    Engine::Application::OpenURL("market://details?id=tech.vesk.game");
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Info,
                                     "Application.OpenURL market://details?id=tech.vesk.game (only logged in this player)"));
}

class OpenUrlOnSystemTest : public OpenUrlTest {
protected:
    // Runs before GoogleTest calls SetUp, so the mode is in place when Configure reads it.
    OpenUrlOnSystemTest() { opening = Engine::UrlOpening::System; }
};

TEST_F(OpenUrlOnSystemTest, HeadlessMachineOnlyLogsTheUrl) {
    ScopedEnv x11("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    Engine::Application::OpenURL("https://example.org/store?app=1");
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Info,
                                     "Application.OpenURL https://example.org/store?app=1 (no desktop session to open it in)"));
}

TEST_F(OpenUrlTest, TextsThatAreNotAbsoluteUrlsAreRefused) {
    for (const char* bad : {"", "-n", "no-scheme", "1http://x", "https://a b", "https://a\nb", "ht tp://x", ":x"}) {
        // Without this, the error logged for an earlier text would satisfy the check for the
        // current one.
        engineLog().Clear();
        Engine::Application::OpenURL(bad);
        EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error,
                                         "Application.OpenURL refused a text that is not an absolute URL"))
            << bad;
        EXPECT_FALSE(engineLog().Contains(Engine::LogSeverity::Info, "Application.OpenURL")) << bad;
    }
}

class EventSystemLookupTest : public PlayerFixture {};

TEST_F(EventSystemLookupTest, ADisabledSystemIsNotCurrent) {
    EXPECT_EQ(Engine::EventSystem::current(), nullptr);
    auto off = Engine::GameObject::Create("Off")->AddComponent<Engine::EventSystem>();
    // The disabled system exists before the enabled one, so the last check also shows that it does
    // not hide a later one.
    off->setEnabled(false);
    EXPECT_EQ(Engine::EventSystem::current(), nullptr);
    auto on = Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    EXPECT_EQ(Engine::EventSystem::current(), on);
}

} // namespace
} // namespace EngineTests
