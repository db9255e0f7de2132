// A game's smallest life on an installed Vesk: the engine and the framework
// start, frames run, the log reaches its appender, and the stack text of a
// framework exception names the game's own function (which needs the
// libraries' -rdynamic to reach the game's link).

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "client/core/VeskEngine.h"
#include "engine/Player.h"
#include "lite/core/Exception.h"
#include "lite/log/ILogAppender.h"
#include "lite/log/Log.h"

namespace {

struct Lines : Tech::Vesk::Logger::ILogAppender {
    std::string text;
    void Record(Tech::Vesk::Logger::VeskLogType, std::string_view msg, const std::exception_ptr&) override {
        text.append(msg).append("\n");
    }
};

int fail(const std::string& why) {
    std::fprintf(stderr, "consumer: %s\n", why.c_str());
    return 1;
}

} // namespace

// Not static and not inlined: the stack text must show it by name.
[[gnu::noinline]] void GameLevelFailed() { throw Tech::Vesk::VeskException("level failed"); }

int main() {
    using Tech::Vesk::Logger::Log;
    Engine::PlayerConfig config;
    config.echoLogToConsole = false;
    config.packagePath = "consumer-package";
    config.dataPath = "consumer-data";
    Engine::Player& player = Engine::Player::Start(config);
    Tech::Vesk::Client::VeskEngine::Start(false);
    for (int i = 0; i < 3; ++i) player.Step(1.0f / 60.0f);
    const auto frames = Tech::Vesk::Client::VeskEngine::FrameCount();

    auto lines = std::make_shared<Lines>();
    Log::SetAppender(lines);
    Log::Info("game started");
    std::string stack;
    try {
        GameLevelFailed();
    } catch (const Tech::Vesk::VeskException& e) {
        stack = e.StackText();
    }
    Engine::Player::Shutdown();

    if (frames != 3) return fail("expected 3 frames, the driver counted " + std::to_string(frames));
    if (lines->text != "game started\n") return fail("the log appender got '" + lines->text + "'");
    if (stack.find("GameLevelFailed") == std::string::npos)
        return fail("the stack text does not name GameLevelFailed (is -rdynamic missing?):\n" + stack);
    std::puts("consumer: ok");
    return 0;
}
