#pragma once
// The transfer of one "http"/"https" request over the process's one libcurl
// multi handle. Not part of the public interface.

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/WebRequest.h"

typedef void CURL;
struct curl_slist;

namespace Engine::detail {

class CurlTransfer {
public:
    /// Configures an easy handle for `request` and adds it to the multi handle.
    explicit CurlTransfer(WebRequest& request);
    /// Takes the easy handle out of the multi handle (the transfer stops).
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    /// Performs whatever the sockets allow now and completes the requests
    /// whose transfers ended.
    static void UpdateAll();
    /// Waits for socket activity of any transfer, at most `timeout`.
    static void Wait(std::chrono::milliseconds timeout);
    static int Running();
    /// Aborts every transfer (completing its request) and frees the multi
    /// handle with its pooled connections.
    static void ShutdownAll();

private:
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, std::int64_t downloadTotal, std::int64_t downloaded, std::int64_t uploadTotal,
                          std::int64_t uploaded);
    /// The request's result and error text for libcurl's result code.
    std::pair<WebRequestResult, std::string> outcome(int code) const;

    WebRequest& request_;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    char errorText_[256] = {};  // CURL_ERROR_SIZE
};

} // namespace Engine::detail
