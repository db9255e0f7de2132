/*
 * Runs HTTP requests over one shared libcurl multi handle without blocking. Constructing a
 * transfer sets up an easy handle, adds it to the multi handle and enters it in a map. UpdateAll
 * then moves the transfers on, while libcurl calls back with body bytes, header lines and
 * progress, which are stored in the request. When libcurl reports an end, UpdateAll turns its code
 * into a result and finishes the request, which destroys the transfer. The handle and the map have
 * no lock, so all calls belong on one thread.
 */
#include "engine/internal/CurlTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/internal/NetworkRunner.h"

static_assert(CURL_ERROR_SIZE == 256, "CurlTransfer::errorText_ holds CURL_ERROR_SIZE bytes");
// curl_easy_setopt is variadic, so a callback with other parameter types could compile unnoticed.
static_assert(std::is_same_v<curl_off_t, std::int64_t>, "the progress callback takes curl_off_t values");

namespace Engine::detail {
namespace {

// The map leads from the easy handle in a libcurl message back to its transfer. It does not own
// the transfers; each request owns its own.
struct Multi {
    CURLM* handle = nullptr;
    std::unordered_map<CURL*, CurlTransfer*> transfers;
};

Multi& multi() {
    static Multi state;
    return state;
}

// Makes the multi handle for the first transfer, and again for one that starts after ShutdownAll.
// The global initialisation runs once and its outcome is kept, so later calls do not repeat it.
CURLM* multiHandle() {
    Multi& m = multi();
    if (!m.handle) {
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!initialised) throw std::runtime_error("libcurl could not be initialised");
        m.handle = curl_multi_init();
        if (!m.handle) throw std::runtime_error("libcurl could not make a multi handle");
    }
    return m.handle;
}

// Also drops the line break that ends each header line. isspace is undefined for negative values,
// hence the casts to unsigned char.
std::string trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

void check(CURLcode code, const char* option) {
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("libcurl refused ") + option + ": " + curl_easy_strerror(code));
}

} // namespace

// libcurl keeps this object's address and that of errorText_, so the transfer must stay where it
// was built until its easy handle is gone.
CurlTransfer::CurlTransfer(WebRequest& request) : request_(request) {
    easy_ = curl_easy_init();
    if (!easy_) throw std::runtime_error("libcurl could not make an easy handle");
    try {
        check(curl_easy_setopt(easy_, CURLOPT_URL, request.url().c_str()), "the URL");
        curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
        // Keeps libcurl from using signals, which act on the whole process.
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
        check(curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https"), "the protocols");
        check(curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"), "the redirect protocols");
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 32L);
        // The system's certificate store (libcurl's default), with peer and host checks on.
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::onWrite);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
        curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
        // Progress reports are off by default; without this onProgress would not be called.
        curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
        if (request.method() == "POST") {
            const auto& body = request.uploadData();
            curl_easy_setopt(easy_, CURLOPT_POST, 1L);
            // With the size given, libcurl does not look for a terminating zero, so the body may
            // contain zero bytes.
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            // The body lives in the request, which outlives its transfer.
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDS,
                             body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
            headers_ = curl_slist_append(headers_, "Content-Type: application/x-www-form-urlencoded");
            // No "Expect: 100-continue" round trip before larger bodies.
            headers_ = curl_slist_append(headers_, "Expect:");
        }
        for (const auto& [name, value] : TransferAccess::requestHeaders(request))
            headers_ = curl_slist_append(headers_, (name + ": " + value).c_str());
        // libcurl does not copy the list, so headers_ must last as long as the easy handle uses
        // it.
        if (headers_) curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        const CURLMcode added = curl_multi_add_handle(multiHandle(), easy_);
        if (added != CURLM_OK) throw std::runtime_error(std::string("libcurl refused the transfer: ") + curl_multi_strerror(added));
        multi().transfers[easy_] = this;
    } catch (...) {
        // The destructor does not run when the constructor throws, so both are freed here.
        curl_slist_free_all(headers_);
        curl_easy_cleanup(easy_);
        throw;
    }
}

CurlTransfer::~CurlTransfer() {
    Multi& m = multi();
    // The easy handle must leave the multi handle before it is cleaned up. A transfer still in the
    // map implies a live multi handle, because ShutdownAll empties the map first.
    if (m.transfers.erase(easy_) > 0) curl_multi_remove_handle(m.handle, easy_);
    curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
}

std::size_t CurlTransfer::onWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    // An exception must not pass through libcurl's C code, so it becomes a short count.
    try {
        TransferAccess::appendBody(transfer->request_, data, size * count);
    } catch (...) {
        return 0;  // out of memory: libcurl ends the transfer with a write error
    }
    return size * count;
}

// libcurl passes one whole header line per call, without a terminating zero. The blank line that
// ends the headers matches neither branch and is ignored.
std::size_t CurlTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new response (after a redirect or an interim 1xx): its headers replace the last ones.
        const std::string status = trimmed(line);
        long code = 0;
        // "HTTP/1.1 404 Not Found" gives 404: the number starts after the first space and atol
        // stops at the next one.
        if (const auto space = status.find(' '); space != std::string::npos) code = std::atol(status.c_str() + space + 1);
        TransferAccess::setStatus(transfer->request_, code, status);
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        // Only the first colon separates, so "X-Time: 10:30" becomes "x-time" with the value
        // "10:30".
        std::string name = trimmed(line.substr(0, colon));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        TransferAccess::addHeader(transfer->request_, std::move(name), trimmed(line.substr(colon + 1)));
    }
    return size * count;
}

int CurlTransfer::onProgress(void* self, std::int64_t downloadTotal, std::int64_t downloaded, std::int64_t,
                             std::int64_t uploaded) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    // A negative count would turn into a huge unsigned number, so it becomes 0.
    const auto count = [](std::int64_t n) { return static_cast<uint64_t>(std::max<std::int64_t>(0, n)); };
    TransferAccess::setProgress(transfer->request_, count(downloaded), count(downloadTotal));
    TransferAccess::setUploaded(transfer->request_, count(uploaded));
    // 0 lets the transfer go on.
    return 0;
}

// CURLE_OK means only that the exchange completed, so the status still decides: 399 is a success,
// 400 a protocol error.
std::pair<WebRequestResult, std::string> CurlTransfer::outcome(int result) const {
    const auto code = static_cast<CURLcode>(result);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        if (status < 400) return {WebRequestResult::Success, {}};
        std::string line = TransferAccess::statusLine(request_);
        return {WebRequestResult::ProtocolError, line.empty() ? "HTTP " + std::to_string(status) : line};
    }
    // The error buffer has the more detailed text but may be empty; then the general text for the
    // code serves.
    std::string text = errorText_[0] ? std::string(errorText_) : std::string(curl_easy_strerror(code));
    switch (code) {
    // These mean the body could not be taken, including a write that onWrite refused.
    case CURLE_WRITE_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_OUT_OF_MEMORY:
        return {WebRequestResult::DataProcessingError, std::move(text)};
    default:
        return {WebRequestResult::ConnectionError, std::move(text)};
    }
}

void CurlTransfer::UpdateAll() {
    Multi& m = multi();
    if (!m.handle || m.transfers.empty()) return;
    int running = 0;
    curl_multi_perform(m.handle, &running);
    // Collected first: completing a request may add or remove transfers,
    // which invalidates libcurl's messages.
    std::vector<std::pair<CURL*, CURLcode>> ended;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m.handle, &queued))
        if (message->msg == CURLMSG_DONE) ended.emplace_back(message->easy_handle, message->data.result);
    for (const auto& [easy, code] : ended) {
        const auto found = m.transfers.find(easy);
        if (found == m.transfers.end()) continue;  // aborted by an earlier completion
        CurlTransfer* transfer = found->second;
        long status = 0;
        // Read before finish, which destroys the transfer and its easy handle with it.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        TransferAccess::setResponseCode(transfer->request_, status);
        auto [result, error] = transfer->outcome(code);
        TransferAccess::finish(transfer->request_, result, std::move(error));  // destroys the transfer
    }
}

// Sleeps until a transfer has activity or the timeout passes, and returns at once when none runs.
// It handles no results; that is left to UpdateAll.
void CurlTransfer::Wait(std::chrono::milliseconds timeout) {
    Multi& m = multi();
    if (!m.handle || m.transfers.empty()) return;
    curl_multi_poll(m.handle, nullptr, 0, static_cast<int>(timeout.count()), nullptr);
}

int CurlTransfer::Running() { return static_cast<int>(multi().transfers.size()); }

void CurlTransfer::ShutdownAll() {
    Multi& m = multi();
    // Each Abort changes the map, and completion listeners may change it further, so every round
    // starts again from the first entry instead of keeping an iterator.
    while (!m.transfers.empty()) {
        CurlTransfer* transfer = m.transfers.begin()->second;
        transfer->request_.Abort();  // destroys the transfer, which leaves the map
    }
    // Only now, with no easy handle left in it, may the multi handle go. The null lets multiHandle
    // make a new one.
    if (m.handle) {
        curl_multi_cleanup(m.handle);
        m.handle = nullptr;
    }
}

} // namespace Engine::detail
