#pragma once
// WebRequestDaemon: the frame-scheduler item that reports an awaited web
// request's download progress, and fails a request that makes no progress
// (neither downloaded nor uploaded bytes) for RequestTimeout ms, so that an
// awaited request against a stalled server still ends.

#include <cstdint>
#include <memory>
#include <string>

#include "client/core/IOnFrame.h"
#include "engine/WebRequest.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Net {

class WebRequestDaemon final : public Client::IOnFrame {
public:
    WebRequestDaemon(std::shared_ptr<Engine::WebRequest> request, Delegate<void(float)> onProgress);

    /// -1 (remove me) once the request has ended or reached progress 1, else 0.
    float OnFrame() override;
    std::string ToString() const override { return "WebRequestDaemon(" + (request ? request->url() : std::string()) + ")"; }

    std::shared_ptr<Engine::WebRequest> request;
    Delegate<void(float)> onProgress;  ///< may be empty
    float lastProgress = -1.0f;

private:
    int64_t lastTime_;          // ms on WebRequestWrapper's clock: progress last seen
    uint64_t lastUploaded_ = 0;
};

} // namespace Tech::Vesk::Net
