/*
 * Carries one web request from creation to its result. Get, Post or PostText make it, headers may
 * be added, and SendWebRequest then starts either a curl transfer or, for URLs that are not http
 * or https, a local read. Body bytes and the outcome come back through detail::TransferAccess. At
 * most one of curl_ and local_ is set, and both are empty before sending and after the end, which
 * is how Abort knows whether there is anything to stop.
 */
#include "engine/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <thread>

#include "engine/Player.h"
#include "engine/internal/CurlTransfer.h"
#include "engine/internal/LocalRead.h"
#include "engine/internal/NetworkRunner.h"

namespace Engine {

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

bool isHttp(std::string_view url) {
    const std::string scheme = lowerCase(url.substr(0, url.find(':')));
    return scheme == "http" || scheme == "https";
}

// A body of unknown length still shows its bytes arriving: half way at
// 64 KiB, never 1 before the end.
constexpr double kUnknownLengthHalfWay = 64.0 * 1024.0;

} // namespace

const char* WebRequestResultName(WebRequestResult result) {
    switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
    }
    // Reached only by a value cast from outside the enumeration.
    return "Unknown";
}

WebRequest::WebRequest(std::string method, std::string url)
    : AsyncOperation("WebRequest"), method_(std::move(method)), url_(std::move(url)) {}

// Drops a running transfer without calling finish, so a request destroyed midway reports no
// result.
WebRequest::~WebRequest() { cancelTransfer(); }

void WebRequest::requireMainThread(const char* operation) {
    // Without a current player there is no main thread to compare with, and calls from any thread
    // pass.
    if (Player::current() && std::this_thread::get_id() != Player::mainThreadId())
        throw std::logic_error(std::string("Engine::WebRequest::") + operation +
                               " called on another thread: web requests belong to the player's main thread");
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    requireMainThread("Get");
    return std::shared_ptr<WebRequest>(new WebRequest("GET", std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WWWForm& form) {
    requireMainThread("Post");
    std::shared_ptr<WebRequest> request(new WebRequest("POST", std::move(url)));
    request->upload_ = form.data();
    return request;
}

std::shared_ptr<WebRequest> WebRequest::PostText(std::string url, std::string_view text) {
    requireMainThread("PostText");
    std::shared_ptr<WebRequest> request(new WebRequest("POST", std::move(url)));
    // The text is escaped as a whole, with no field name: "a=b" is sent as "a%3Db".
    const std::string escaped = WWWForm::EscapeFormText(text);
    request->upload_.assign(escaped.begin(), escaped.end());
    return request;
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    if (sent_) throw std::logic_error("Engine::WebRequest::SetRequestHeader after SendWebRequest");
    requestHeaders_.emplace_back(name, value);
}

std::shared_ptr<WebRequest> WebRequest::SendWebRequest() {
    requireMainThread("SendWebRequest");
    if (disposed_) throw std::logic_error("Engine::WebRequest::SendWebRequest after Dispose");
    if (sent_) throw std::logic_error("Engine::WebRequest::SendWebRequest called twice: a request is sent once");
    // Set before the transfer is made, so if making it throws, the request still counts as sent
    // and cannot be tried again.
    sent_ = true;
    auto self = std::static_pointer_cast<WebRequest>(shared_from_this());
    if (isHttp(url_))
        curl_ = std::make_unique<detail::CurlTransfer>(*this);
    else
        local_ = std::make_unique<detail::LocalRead>(*this);
    return self;
}

void WebRequest::Abort() {
    // Does nothing for a request not yet sent or already ended, so a finished result is not
    // overwritten.
    if (!curl_ && !local_) return;
    cancelTransfer();
    finish(WebRequestResult::ConnectionError, "Request aborted");
}

void WebRequest::Dispose() {
    if (disposed_) return;
    // A running request is ended as aborted before its buffers are emptied. The result and error
    // text are left as they are.
    Abort();
    disposed_ = true;
    body_ = {};
    upload_ = {};
    responseHeaders_ = {};
}

void WebRequest::cancelTransfer() {
    curl_.reset();
    local_.reset();
}

void WebRequest::finish(WebRequestResult result, std::string error) {
    // Result and error are stored before Complete, so code that Complete notifies already sees
    // them.
    result_ = result;
    error_ = std::move(error);
    Complete();
}

std::optional<std::string> WebRequest::responseHeader(std::string_view name) const {
    // Only the asked name is lowered, so keys must already be stored in lower case to be found.
    const std::string lower = lowerCase(name);
    for (const auto& [key, value] : responseHeaders_)
        if (key == lower) return value;
    return std::nullopt;
}

float WebRequest::downloadProgress() const noexcept {
    if (isDone()) return 1.0f;
    // With a known total this is the plain ratio, capped at 1 in case more bytes arrive than
    // announced.
    if (progressTotal_ > 0)
        return static_cast<float>(std::min(1.0, static_cast<double>(progressNow_) / static_cast<double>(progressTotal_)));
    const double received = static_cast<double>(progressNow_);
    // 64 KiB received gives 0.5, 192 KiB gives 0.75; the value climbs ever more slowly.
    return static_cast<float>(received / (received + kUnknownLengthHalfWay));
}

std::string WebRequest::text() const {
    std::size_t skip = 0;
    // Leaves out a leading UTF-8 byte order mark. The other bytes are copied as they are, without
    // checking that they are UTF-8.
    if (body_.size() >= 3 && body_[0] == 0xEF && body_[1] == 0xBB && body_[2] == 0xBF) skip = 3;
    return std::string(body_.begin() + static_cast<std::ptrdiff_t>(skip), body_.end());
}

std::string WebRequest::ToString() const { return "WebRequest(" + method_ + " " + url_ + ")"; }

namespace detail {

void TransferAccess::appendBody(WebRequest& r, const char* bytes, std::size_t size) {
    r.body_.insert(r.body_.end(), reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + size);
    // Counted apart from body_, so the total survives when Dispose empties the body.
    r.downloaded_ += size;
}

void TransferAccess::finish(WebRequest& r, WebRequestResult result, std::string error) {
    // This destroys the transfer object, so a transfer that calls in here must not touch its own
    // members afterwards. `error` is held by value and outlives it.
    r.cancelTransfer();
    r.finish(result, std::move(error));
}

} // namespace detail
} // namespace Engine
