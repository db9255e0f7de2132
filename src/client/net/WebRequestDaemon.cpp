/*
 * Watches one awaited request from the frame loop: a gain in downloaded or uploaded data restarts
 * the stall clock, a stall of RequestTimeout aborts the request, and a higher download progress
 * goes to the callback.
 */
#include "client/net/WebRequestDaemon.h"

#include "client/net/WebRequestWrapper.h"
#include "lite/core/SafeCall.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Net {

WebRequestDaemon::WebRequestDaemon(std::shared_ptr<Engine::WebRequest> request_, Delegate<void(float)> onProgress_)
    : request(std::move(request_)), onProgress(std::move(onProgress_)), lastTime_(WebRequestWrapper::Now()) {}

float WebRequestDaemon::OnFrame() {
    if (!request || request->result() != Engine::WebRequestResult::InProgress) return -1.0f;
    const float progress = request->downloadProgress();
    const int64_t now = WebRequestWrapper::Now();
    // lastProgress starts at -1, so a first progress of 0 already counts as a gain and is
    // reported.
    if (progress > lastProgress || request->uploadedBytes() > lastUploaded_) {
        lastUploaded_ = request->uploadedBytes();
        lastTime_ = now;
    } else if (now - lastTime_ >= WebRequestWrapper::Settings().RequestTimeout) {
        Logger::Log::Error("WebRequest timeout. url=" + request->url() + " ");
        request->Abort();  // the awaiting code sees a connection error
        return -1.0f;
    }
    // A frame in which only the upload moved ends here: it restarts the clock but reports nothing.
    if (!(progress > lastProgress)) return 0.0f;
    lastProgress = progress;
    if (progress >= 1.0f) {
        Sys::SafeCall::ExectueAction(onProgress, 1.0f, request->url());
        return -1.0f;
    }
    Sys::SafeCall::ExectueAction(onProgress, progress, request->url());
    return 0.0f;
}

} // namespace Tech::Vesk::Net
