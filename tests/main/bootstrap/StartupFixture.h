#pragma once
// The whole start-up sequence on the headless engine: a fresh copy of the
// example package per test (the build makes it: examples/), URLs only
// logged, and helpers to break the copy the way a test needs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/EngineFixture.h"
#include "engine/GameObject.h"
#include "main/bootstrap/Startup.h"

namespace Tech::Vesk::Testing {

class StartupFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::filesystem::copy(VESK_EXAMPLE_PACKAGE, packagePath(), std::filesystem::copy_options::recursive |
                                                                        std::filesystem::copy_options::overwrite_existing);
    }
    void ConfigurePlayer(Engine::PlayerConfig& config) override { config.urlOpening = Engine::UrlOpening::LogOnly; }

    /// The first scene's start-up component, as the engine creates it.
    std::shared_ptr<Bootstrap::Startup> CreateStartup() {
        return Engine::GameObject::Create("Startup")->AddComponent<Bootstrap::Startup>();
    }
    /// Creates the start-up component and runs `frames` frames.
    void RunStartup(int frames = 3) {
        CreateStartup();
        StepFrames(frames);
    }

    /// A file of the package as this platform reads it.
    std::filesystem::path packaged(const std::string& relative) const { return packagePath() / relative; }
    std::filesystem::path bundle(const std::string& name) const {
        return packaged("assetbundles/" + platformFolder() + "/assets/" + name);
    }
    std::filesystem::path module() const { return packaged("dlls/" + platformFolder() + "/Assembly-Update.dll.bytes"); }
    std::string platformFolder() const { return platform() == Engine::Platform::IOS ? "ios" : "android"; }

    static std::vector<char> readBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    /// The bytes of the packaged module with one byte of its library changed.
    std::vector<char> tamperedModule() const {
        auto bytes = readBytes(module());
        bytes[bytes.size() / 2] ^= 0x01;
        return bytes;
    }

    /// The engine log's lines that contain `part`, in order.
    std::vector<std::string> linesWith(std::string_view part) {
        std::vector<std::string> found;
        for (const auto& line : engineLog().lines())
            if (line.text.find(part) != std::string::npos) found.push_back(line.text);
        return found;
    }
    /// The scene object "UpdateView" with its component of that type, or null.
    std::shared_ptr<Engine::GameObject> updateView() { return Engine::GameObject::Find("UpdateView"); }
};

} // namespace Tech::Vesk::Testing
