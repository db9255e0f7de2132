#pragma once
// The engine with the framework's driver started, URLs only logged, and the
// platform configuration of a channel loaded.

#include <string>

#include "common/VeskEngineFixture.h"
#include "main/bootstrap/PlatformUtil.h"
#include "main/bootstrap/BootstrapFiles.h"

namespace Tech::Vesk::Testing {

class PlatformFixture : public VeskEngineFixture {
protected:
    void ConfigurePlayer(Engine::PlayerConfig& config) override { config.urlOpening = Engine::UrlOpening::LogOnly; }

    /// Writes `channel` as the packaged "platform_config" and loads it.
    void LoadChannel(const std::string& channel) {
        WriteTestFile(packagePath() / "platform_config", channel + "\n");
        Bootstrap::PlatformUtil::LoadPlatformConfig();
    }

    /// Lines of the engine log that contain `text`, as "<severity letter> <line>".
    std::vector<std::string> linesWith(std::string_view text) {
        std::vector<std::string> found;
        for (const auto& line : engineLog().lines())
            if (line.text.find(text) != std::string::npos)
                found.push_back(std::string(Engine::SeverityLetter(line.severity)) + " " + line.text);
        return found;
    }
};

} // namespace Tech::Vesk::Testing
