#pragma once
// The engine with the framework's driver on the manual clock, the web
// request settings reading that clock, the framework log captured, and a
// development server to talk to. Everything is undone at TearDown.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DevServer.h"
#include "client/net/WebRequestWrapper.h"
#include "client/net/WebUtils.h"
#include "common/LogCapture.h"
#include "common/NetWait.h"
#include "common/VeskEngineFixture.h"
#include "engine/Time.h"

namespace Tech::Vesk::Testing {

class NetFixture : public VeskEngineFixture {
protected:
    void SetUp() override {
        VeskEngineFixture::SetUp();
        log_.emplace();
        // Pauses and time-outs follow the manual clock: they pass only as the test steps time.
        Net::WebRequestWrapper::Settings().Clock = Delegate<int64_t()>(
            [] { return static_cast<int64_t>(std::llround(Engine::Time::realtimeSinceStartup() * 1000.0)); });
        root_ = folder() / "www";
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        if (server_) server_->Stop();
        VeskEngineFixture::TearDown();
        log_.reset();
    }

    /// Starts the development server on the test's folder "www"; `plan`
    /// decides the fault of each request (none by default) and sees its body.
    Cli::DevServer& Serve(Cli::DevServer::Plan plan = {}) {
        Cli::DevServerOptions options;
        options.root = root_;
        server_.emplace(options);
        if (plan) server_->SetFaultPlan(std::move(plan));
        server_->Start();
        return *server_;
    }
    /// A server that always misbehaves with `fault`.
    Cli::DevServer& Serve(Cli::Fault fault) {
        return Serve([fault](const Cli::RequestInfo&) { return fault; });
    }
    /// A URL on which nothing listens.
    std::string ClosedUrl() {
        Cli::DevServer probe{Cli::DevServerOptions{}};
        probe.Start();
        const std::string url = probe.BaseUrl();
        probe.Stop();
        return url;
    }
    void Put(const std::string& name, const std::string& content) {
        std::ofstream(root_ / name, std::ios::binary) << content;
    }

    /// Frames of `dt` seconds until `done` holds (see RunFramesUntil).
    bool RunUntil(const std::function<bool()>& done, float dt = 0.0f) { return RunFramesUntil(player(), done, dt); }
    /// Advances the manual clock by `ms` in frames of 100 ms.
    void StepMs(int ms) { StepFrames(ms / 100, 0.1f); }
    int64_t NowMs() const { return Net::WebRequestWrapper::Now(); }

    LogCapture& log() { return *log_; }
    const std::filesystem::path& root() const { return root_; }

private:
    std::optional<LogCapture> log_;
    std::optional<Cli::DevServer> server_;
    std::filesystem::path root_;
};

} // namespace Tech::Vesk::Testing
