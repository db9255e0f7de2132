#pragma once
// Web requests: one GET or POST of a URL, performed by the engine without
// ever blocking a frame, observed through its result kind, progress and
// body, and awaited as an asynchronous operation.
//
//   auto request = Engine::WebRequest::Get("https://example.org/a.json");
//   request->SendWebRequest();
//   ... every frame: request->downloadProgress(), request->isDone() ...
//   if (request->result() == Engine::WebRequestResult::Success) use(request->text());
//   request->Dispose();
//
// - "http://" and "https://" URLs go over libcurl's multi interface, which
//   the player advances once per frame. HTTPS checks the server's
//   certificate against the system's store and its host name; redirects are
//   followed (up to 32), to http and https only.
// - "file://" + path reads a local file; "jar:file://" + archive + "!/" +
//   entry reads one entry of a zip archive (an application package), a bit
//   every frame. The path stands as it is (no percent decoding); a "?" and
//   what follows it are a query and are ignored.
// - A status of 400 or more is a protocol error; its error text is the
//   response's status line ("HTTP/1.1 500 Internal Server Error"), and the
//   body is still kept.
// - Main thread only (the player's thread): requests are created, sent and
//   read there, and completion listeners run there.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/WWWForm.h"

namespace Engine {

namespace detail {
class CurlTransfer;
class LocalRead;
struct TransferAccess;
} // namespace detail

/// How a request ended, or that it has not yet.
enum class WebRequestResult {
    InProgress,          ///< not sent, or still running
    Success,             ///< a response with a status below 400 (or a local file read)
    ConnectionError,     ///< no response: unreachable, reset, truncated, timed out, aborted, missing file
    ProtocolError,       ///< a response with a status of 400 or more
    DataProcessingError  ///< the response arrived but its body could not be taken (bad encoding, write failure)
};

/// The name of a result kind: "InProgress", "Success", "ConnectionError",
/// "ProtocolError" or "DataProcessingError".
const char* WebRequestResultName(WebRequestResult result);

/// One request; it is its own asynchronous operation (done once it has a
/// result other than InProgress).
class WebRequest final : public AsyncOperation {
public:
    /// A GET of `url`.
    static std::shared_ptr<WebRequest> Get(std::string url);
    /// A POST of the form's fields (an empty form posts an empty body).
    static std::shared_ptr<WebRequest> Post(std::string url, const WWWForm& form);
    /// A POST of `text`, escaped as form data (WWWForm::EscapeFormText of its
    /// UTF-8 bytes), with the content type "application/x-www-form-urlencoded".
    static std::shared_ptr<WebRequest> PostText(std::string url, std::string_view text);

    ~WebRequest() override;

    /// Adds a request header (before SendWebRequest), e.g. "Range".
    void SetRequestHeader(std::string_view name, std::string_view value);
    /// Starts the transfer and returns this request as the operation to
    /// await. A second call, or a call after Dispose, throws std::logic_error.
    std::shared_ptr<WebRequest> SendWebRequest();
    /// Stops a running transfer: the request completes as a connection error
    /// "Request aborted". Does nothing once done or before it is sent.
    void Abort();
    /// Aborts a running transfer and frees the body; the request can no
    /// longer be sent or read. Safe to call again.
    void Dispose();

    const std::string& url() const noexcept { return url_; }
    /// "GET" or "POST".
    const std::string& method() const noexcept { return method_; }
    WebRequestResult result() const noexcept { return result_; }
    /// Why the request failed; empty while running and on success.
    const std::string& error() const noexcept { return error_; }
    /// The HTTP status of the last response (0 for none and for local files).
    long responseCode() const noexcept { return responseCode_; }
    /// The value of a response header (name in any case), or none.
    std::optional<std::string> responseHeader(std::string_view name) const;
    /// 0..1: the share of the body received when its length is known; when
    /// it is not, a value that rises towards 1 with every byte; exactly 1 once done.
    float downloadProgress() const noexcept;
    /// Body bytes received so far.
    uint64_t downloadedBytes() const noexcept { return downloaded_; }
    /// Request body bytes sent so far.
    uint64_t uploadedBytes() const noexcept { return uploaded_; }
    /// The request body (empty for a GET).
    const std::vector<uint8_t>& uploadData() const noexcept { return upload_; }
    /// The response body (what has arrived so far; empty after Dispose).
    const std::vector<uint8_t>& data() const noexcept { return body_; }
    /// The body as UTF-8 text, without a UTF-8 byte order mark.
    std::string text() const;
    bool isDisposed() const noexcept { return disposed_; }

    /// "WebRequest(GET <url>)".
    std::string ToString() const;

private:
    friend struct detail::TransferAccess;

    WebRequest(std::string method, std::string url);
    static void requireMainThread(const char* operation);
    void finish(WebRequestResult result, std::string error);
    // Drops a running transfer without completing the request.
    void cancelTransfer();

    std::string method_;
    std::string url_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::vector<uint8_t> upload_;
    std::vector<uint8_t> body_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;  // names lower case
    std::string statusLine_;
    std::string error_;
    WebRequestResult result_ = WebRequestResult::InProgress;
    long responseCode_ = 0;
    uint64_t downloaded_ = 0;     // body bytes kept
    uint64_t progressNow_ = 0;    // bytes received as the transfer counts them (before decoding)
    uint64_t progressTotal_ = 0;  // their expected number, 0 when not known
    uint64_t uploaded_ = 0;
    bool sent_ = false;
    bool disposed_ = false;
    std::unique_ptr<detail::CurlTransfer> curl_;
    std::unique_ptr<detail::LocalRead> local_;
};

} // namespace Engine
