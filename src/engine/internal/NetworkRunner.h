#pragma once
// The network loop's entry points for the player, and the access the
// transfers have to the request they serve. Not part of the public interface.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/WebRequest.h"

namespace Engine::detail {

/// Advances web transfers and main-thread socket completions.
struct NetworkRunner {
    /// One pass (player step 4, before the asynchronous operations).
    static void update();
    /// Aborts every request, closes every socket and runs what that
    /// completes; drops idle pooled connections.
    static void shutdown();
};

/// What a transfer may change on its request.
struct TransferAccess {
    static void appendBody(WebRequest& r, const char* bytes, std::size_t size);
    static void setProgress(WebRequest& r, uint64_t received, uint64_t total) {
        r.progressNow_ = received;
        r.progressTotal_ = total;
    }
    static void setUploaded(WebRequest& r, uint64_t bytes) { r.uploaded_ = bytes; }
    static void setStatus(WebRequest& r, long code, std::string statusLine) {
        r.responseCode_ = code;
        r.statusLine_ = std::move(statusLine);
        r.responseHeaders_.clear();
    }
    static void addHeader(WebRequest& r, std::string lowerName, std::string value) {
        r.responseHeaders_.emplace_back(std::move(lowerName), std::move(value));
    }
    static const std::string& statusLine(const WebRequest& r) { return r.statusLine_; }
    static void setResponseCode(WebRequest& r, long code) { r.responseCode_ = code; }
    /// Ends the transfer (destroying it) and completes the request.
    static void finish(WebRequest& r, WebRequestResult result, std::string error);
    static const std::vector<std::pair<std::string, std::string>>& requestHeaders(const WebRequest& r) {
        return r.requestHeaders_;
    }
};

} // namespace Engine::detail
