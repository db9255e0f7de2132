// Asset bundles: any bytes, and any index text and data entries inside a
// sound zip container, give a bundle or null (with an engine error), never
// an exception or a fault; every asset of a loaded bundle loads (as the
// same object on a second load) or gives null; an unloaded bundle is gone.
//
// Input: a mode byte; odd: the bundle's bytes; even: parts, the index text
// first, then per entry its name and its bytes (the zip is made here, so
// mutations reach the index and the decoders instead of the container).

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/FuzzSupport.h"
#include "engine/AssetBundle.h"
#include "engine/Player.h"
#include "lite/client_utils/ZipUtils.h"

using Tech::Vesk::Fuzz::Check;
using Tech::Vesk::Fuzz::Quoted;
namespace Utils = Tech::Vesk::Utils;

namespace {

// One player for the whole run, in this process's scratch folder.
void startPlayer() {
    static const bool started = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path folder =
            std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("vesk-fuzz-player-" + std::to_string(::getpid()));
        Engine::PlayerConfig config;
        config.echoLogToConsole = false;
        config.packagePath = folder / "package";
        config.dataPath = folder / "data";
        Engine::Player::Start(config);
        return true;
    }();
    (void)started;
}

std::vector<std::uint8_t> zipOf(Tech::Vesk::Fuzz::FuzzInput& input) {
    const std::string_view index = input.Part();
    std::vector<std::pair<std::string, std::string_view>> entries;
    while (!input.Empty()) {
        std::string name(input.Part());
        entries.emplace_back(std::move(name), input.Part());
    }
    auto bytesOf = [](std::string_view text) {
        return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    // An entry name the zip writer refuses only leaves that entry out.
    return Utils::ZipUtils::Create([&](Utils::ZipArchive* zip) {
        Utils::ZipUtils::Add(zip, "index.json", bytesOf(index));
        for (const auto& [name, data] : entries) {
            try {
                Utils::ZipUtils::Add(zip, name, bytesOf(data));
            } catch (const std::exception&) {
            }
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    startPlayer();
    Tech::Vesk::Fuzz::FuzzInput input(data, size);
    const bool raw = input.Byte() % 2 == 1;
    const std::string_view rest = input.Rest();
    Tech::Vesk::Fuzz::FuzzInput parts(rest);
    const std::vector<std::uint8_t> bytes = raw ? Tech::Vesk::Fuzz::BytesOf(rest) : zipOf(parts);

    std::shared_ptr<Engine::AssetBundle> bundle;
    try {
        bundle = Engine::AssetBundle::LoadFromMemory(bytes);
    } catch (const std::exception& e) {
        Check(false, std::string("LoadFromMemory threw: ") + e.what());
    }
    if (!bundle) {
        Check(Engine::AssetBundle::GetAllLoadedAssetBundles().empty(), "a refused bundle stays loaded");
        return 0;
    }
    const auto assets = bundle->GetAllAssets();
    const auto names = bundle->GetAllAssetNames();
    for (const auto& name : names) Check(bundle->Contains(name), "a listed name is not contained: " + Quoted(name));
    for (const auto& asset : assets) {
        try {
            const auto first = bundle->LoadAsset(asset.name);
            const auto second = bundle->LoadAsset(asset.name);
            Check(first == second, "a second load of " + Quoted(asset.name) + " gave another object");
        } catch (const std::exception& e) {
            Check(false, "LoadAsset(" + Quoted(asset.name) + ") threw: " + e.what());
        }
    }
    bundle->Unload(true);
    Check(Engine::AssetBundle::GetAllLoadedAssetBundles().empty(), "an unloaded bundle stays loaded");
    return 0;
}
