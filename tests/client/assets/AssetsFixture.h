#pragma once
// The engine driver on the manual clock with the asset facades emptied
// after each test, and helpers that register test bundles with the store.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "client/assets/AssetBus.h"
#include "client/assets/SceneObjectStore.h"
#include "client/assets/stores/AssetBundleStore.h"
#include "client/assets/stores/NewAssetBundleSource.h"
#include "common/LogCapture.h"
#include "common/TestMedia.h"
#include "common/VeskEngineFixture.h"

namespace Tech::Vesk::Testing {

class AssetsFixture : public VeskEngineFixture {
protected:
    void SetUp() override {
        VeskEngineFixture::SetUp();
        log_ = std::make_unique<LogCapture>();
        Client::Assets::AssetBus::SetSource(std::make_shared<Client::Assets::NewAssetBundleSource>());
    }
    void TearDown() override {
        Client::Assets::AssetBundleStore::Clear();
        StepFrames(1);  // the scheduler applies the removals Clear asked for
        Client::Assets::AssetBus::state() = {};
        Client::Assets::SceneObjectStore::state() = {};
        log_.reset();
        VeskEngineFixture::TearDown();
    }

    /// Describes bundle `name` with its deps and assets, and registers its bytes.
    void AddBundle(const std::string& name, const std::vector<std::string>& deps, std::vector<Engine::BundleAsset> assets,
                   bool streamed = false) {
        nlohmann::json element = {{"name", name}, {"deps", deps}, {"assets", nlohmann::json::array()}};
        for (const auto& a : assets) element["assets"].push_back(a.name);
        Client::Assets::AssetBundleStore::InitDesc(nlohmann::json::array({element}).dump());
        Client::Assets::AssetBundleStore::AddAssetBundleBytes(name, BuildBundle(name, std::move(assets), streamed));
    }
    /// A bundle `name` holding one text asset named after it.
    void AddTextBundle(const std::string& name, const std::vector<std::string>& deps = {}) {
        AddBundle(name, deps, {Asset(name + "_text", "TextAsset", TextBytes("text of " + name))});
    }
    /// The engine bundle the store has loaded for `name`, or null.
    static std::shared_ptr<Engine::AssetBundle> Loaded(const std::string& name) {
        auto wrapper = Client::Assets::AssetBundleStore::Find(name);
        return wrapper ? wrapper->AssetBundle() : nullptr;
    }
    /// Frames of a quarter second (under the engine's cap on one frame's time).
    void Seconds(float seconds) { StepFrames(static_cast<int>(seconds * 4 + 0.5f), 0.25f); }

    LogCapture& log() { return *log_; }

private:
    std::unique_ptr<LogCapture> log_;
};

} // namespace Tech::Vesk::Testing
