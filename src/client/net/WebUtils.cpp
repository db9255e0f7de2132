/*
 * Builds URLs and offers web requests in three styles. The callback functions add a time stamp
 * through startBusted and leave retries to a WebRequestWrapper routine; TextRequest steps such a
 * routine itself and blocks. Post is awaitable: it runs executeWebRequest up to three times, with
 * a WebRequestDaemon reporting progress and ending stalls, and pauses between attempts on the
 * frame bus. All styles share the clock and time-out in WebRequestWrapper::Settings.
 */
#include "client/net/WebUtils.h"

#include <fmt/format.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

#include "client/core/AsyncOperationAwaiter.h"
#include "client/core/FrameBus.h"
#include "client/core/OnFrameProxy.h"
#include "client/core/VeskEngine.h"
#include "client/net/WebRequestDaemon.h"
#include "client/net/WebRequestWrapper.h"
#include "engine/Network.h"
#include "engine/Texture2D.h"
#include "lite/core/FacadeContext.h"
#include "lite/core/SafeCall.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Net {

using Client::Task;
using Engine::WebRequest;
using Logger::Log;
using Sys::SafeCall;

namespace {

// Post's attempts and the pause after each failed one.
constexpr int kPostAttempts = 3;
constexpr int64_t kPostPauseMS = 3000;

// One decoder per process: replacing it through TextureDecoding changes requests already under way
// as well, because GetTexture looks it up on completion.
struct WebUtilsState {
    static constexpr FacadeInfo Facade{"WebUtils", FacadeLayer::Client, FacadeThreads::Main};
    // The engine's PNG and JPEG decoding unless game code sets another.
    WebUtils::TextureDecoder textureDecoder{
        [](std::span<const uint8_t> bytes, const std::string& url) -> std::shared_ptr<Engine::Object> {
            std::string error;
            auto texture = Engine::Texture2D::Decode(bytes, url, &error);
            if (!texture) Log::Error("GetTexture could not decode the image : " + error + ", url=" + url);
            return texture;
        }};
};

WebUtilsState& state() { return FacadeContext<WebUtilsState>::Get(); }

// std::isspace is undefined for negative values, which a plain char holds for non-ASCII bytes on
// many platforms; hence the cast.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The result is a view into the given text, so it lives no longer than that text; an all-blank
// text gives an empty view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string bodyText(const WebRequest& request) { return Utils::TextEncoding::DecodeMarked(request.data(), false); }

} // namespace

// A value outside the enum is printed as its number, which the messages about a bad type rely on.
std::string ToString(WebUtils::WebRequestType type) {
    switch (type) {
    case WebUtils::WebRequestType::Get: return "Get";
    case WebUtils::WebRequestType::Post: return "Post";
    }
    return std::to_string(static_cast<int32_t>(type));
}

WebUtils::TextureDecoder& WebUtils::TextureDecoding() { return state().textureDecoder; }

// ---------------------------------------------------------------------------
// URLs
// ---------------------------------------------------------------------------

std::string WebUtils::CombineUrl(std::span<const std::optional<std::string_view>> paths) {
    std::string joined;
    for (const auto& path : paths) {
        if (!path) continue;
        // Leading empty parts add no slash, but a later one does: "a" and "" give "a/".
        if (!joined.empty()) joined += '/';
        for (const char c : trimmed(*path)) joined += c == '\\' ? '/' : c;
    }
    std::string prefix;
    // Without this split the loop below would also shorten the "//" of the scheme.
    if (const auto scheme = joined.find("://"); scheme != std::string::npos) {
        prefix = joined.substr(0, scheme + 3);
        joined.erase(0, scheme + 3);
    }
    // The search resumes at the same position after an erase, so a run such as "///" shrinks to a
    // single slash. Double slashes in a query are collapsed too.
    for (auto at = joined.find("//"); at != std::string::npos; at = joined.find("//", at)) joined.erase(at, 1);
    return prefix + joined;
}

std::string WebUtils::UrlEncode(std::string_view text) { return Engine::WWWForm::EscapeFormText(text); }

std::string WebUtils::BuildUrl(std::optional<std::string_view> url, const UrlParams& urlParms) {
    std::string base(url.value_or(std::string_view()));
    std::string list;
    for (const auto& [key, value] : urlParms) {
        if (!list.empty()) list += '&';
        list += UrlEncode(key);
        list += '=';
        list += UrlEncode(value);
    }
    // Only keys and values are encoded; the base stays as given. "p" with b=2 becomes "p?b=2", and
    // "p?a=1" becomes "p?a=1&b=2".
    if (urlParms.empty()) return base;
    return base + (base.find('?') == std::string::npos ? "?" : "&") + list;
}

// ---------------------------------------------------------------------------
// Routine requests
// ---------------------------------------------------------------------------

void WebUtils::startBusted(std::string url, std::optional<Engine::WWWForm> form, WebRequestType requestType,
                           Delegate<void(const std::shared_ptr<WebRequest>&)> completed, ProgressHandler handler,
                           std::optional<std::string> desc) {
    // The stamp makes each call's request differ, so a cache keyed by URL does not answer a GET
    // with an older response. It is taken once per call; the wrapper's retries send the same one.
    const std::string timestamp = std::to_string(Utils::TimeUtils::GetMSTimeStamp());
    // requestType decides only where the stamp goes. The wrapper posts whenever it has a form, so
    // a Post without one is given a form here.
    if (requestType == WebRequestType::Post) {
        // The caller's form is copied, so a form used again does not pile up stale stamps.
        if (!form) form.emplace();
        form->AddField("_ts_", timestamp);
    } else if (requestType == WebRequestType::Get) {
        // Joins the stamp to whatever query exists: "p" and "p?" both become "p?_ts_=5", while
        // "p?a=1" becomes "p?a=1&_ts_=5".
        const auto question = url.find('?');
        if (question == std::string::npos) url += '?';
        else if (question != url.size() - 1) url += '&';
        url += "_ts_=" + timestamp;
    }
    Client::VeskEngine::StartRoutine(std::make_shared<WebRequestWrapper>(std::move(url), std::move(form), std::move(completed),
                                                                         std::move(handler), std::move(desc)));
}

void WebUtils::GetText(std::string url, std::optional<Engine::WWWForm> form, TextCallback callback,
                       WebRequestType requestType, ProgressHandler handler, std::optional<std::string> desc) {
    Delegate<void(const std::shared_ptr<WebRequest>&)> completed([callback = std::move(callback)](const std::shared_ptr<WebRequest>& r) {
        // The wrapper passes null on final failure, which becomes none; a successful response with
        // an empty body still yields a value.
        if (callback) callback(r ? std::optional<std::string>(bodyText(*r)) : std::nullopt);
    });
    startBusted(std::move(url), std::move(form), requestType, std::move(completed), std::move(handler), std::move(desc));
}

void WebUtils::GetText(std::string url, TextCallback callback, WebRequestType requestType, ProgressHandler handler,
                       std::optional<std::string> desc) {
    GetText(std::move(url), std::nullopt, std::move(callback), requestType, std::move(handler), std::move(desc));
}

void WebUtils::GetTexture(std::string url, std::optional<Engine::WWWForm> form, ObjectCallback callback,
                          WebRequestType requestType, ProgressHandler handler, std::optional<std::string> desc) {
    Delegate<void(const std::shared_ptr<WebRequest>&)> completed([callback = std::move(callback)](const std::shared_ptr<WebRequest>& r) {
        // Stays null when the request failed, when no decoder is set and when the default decoder
        // cannot read the image, so the callback sees one kind of failure and the log tells which.
        std::shared_ptr<Engine::Object> texture;
        if (r) {
            if (const auto& decode = TextureDecoding()) texture = decode(r->data(), r->url());
            else Log::Error("GetTexture has no texture decoder; set one with WebUtils::TextureDecoding(). url=" + r->url());
        }
        if (callback) callback(texture);
    });
    startBusted(std::move(url), std::move(form), requestType, std::move(completed), std::move(handler), std::move(desc));
}

void WebUtils::GetTexture(std::string url, ObjectCallback callback, WebRequestType requestType, ProgressHandler handler) {
    GetTexture(std::move(url), std::nullopt, std::move(callback), requestType, std::move(handler), std::nullopt);
}

void WebUtils::GetBytes(std::string url, std::optional<Engine::WWWForm> form, BytesCallback callback,
                        WebRequestType requestType, ProgressHandler handler, std::optional<std::string> desc) {
    Delegate<void(const std::shared_ptr<WebRequest>&)> completed([callback = std::move(callback)](const std::shared_ptr<WebRequest>& r) {
        // The callback gets its own Bytes, because the wrapper disposes the request on its next
        // step.
        if (callback) callback(r ? std::optional<Bytes>(r->data()) : std::nullopt);
    });
    startBusted(std::move(url), std::move(form), requestType, std::move(completed), std::move(handler), std::move(desc));
}

void WebUtils::GetBytes(std::string url, BytesCallback callback, WebRequestType requestType, ProgressHandler handler) {
    GetBytes(std::move(url), std::nullopt, std::move(callback), requestType, std::move(handler), std::nullopt);
}

// Nobody is told the outcome, though errors are logged and the wrapper's retries still apply. The
// URL and form go out without a time stamp.
void WebUtils::Request(std::string url, std::optional<Engine::WWWForm> form, std::optional<std::string> desc) {
    Client::VeskEngine::StartRoutine(
        std::make_shared<WebRequestWrapper>(std::move(url), std::move(form), WebRequestWrapper::Callback{},
                                            WebRequestWrapper::ProgressHandler{}, std::move(desc)));
}

// Blocks the calling thread through retries and their pauses. With the default settings, an "http"
// server that never makes progress costs about 3 * 30000 + 2 * 2000 = 94000 ms before none is
// returned.
std::optional<std::string> WebUtils::TextRequest(std::string url, std::optional<Engine::WWWForm> form) {
    std::optional<std::string> text;
    // Declared after text and so destroyed before it, which keeps the reference held by the
    // callback valid.
    WebRequestWrapper routine(std::move(url), std::move(form),
                              WebRequestWrapper::Callback([&text](const std::shared_ptr<WebRequest>& r) {
                                  if (r) text = bodyText(*r);
                              }),
                              {}, std::nullopt);
    // The engine transfers while this thread waits on the network between steps.
    while (routine.MoveNext()) Engine::Network::WaitForActivity(std::chrono::milliseconds(10));
    return text;
}

// ---------------------------------------------------------------------------
// Awaitable requests
// ---------------------------------------------------------------------------

std::shared_ptr<WebRequest> WebUtils::createWebRequest(WebRequestType type, const std::string& url,
                                                       const UrlParams& urlParms,
                                                       const std::optional<std::string>& postData,
                                                       const std::optional<Engine::WWWForm>& form) {
    const std::string full = BuildUrl(url, urlParms);
    switch (type) {
    case WebRequestType::Post:
        // A non-empty postData wins over the form; with neither, an empty form is posted.
        if (!postData || postData->empty()) {
            Log::Debug("[POST] " + full);
            return WebRequest::Post(full, form ? *form : Engine::WWWForm());
        }
        Log::Debug("[POST] " + full + "\n" + *postData);
        return WebRequest::PostText(full, *postData);
    case WebRequestType::Get:
        Log::Debug("[GET] " + full);
        return WebRequest::Get(full);
    }
    Log::Error("Bad web request type : " + ToString(type));
    // Reached only for a value outside the enum; executeWebRequest turns the null into an
    // exception.
    return nullptr;
}

Task<std::optional<WebUtils::Bytes>> WebUtils::executeWebRequest(WebRequestType type, std::string url, UrlParams urlParms,
                                                                 std::optional<std::string> postData,
                                                                 std::optional<Engine::WWWForm> form,
                                                                 ProgressHandler onProgress) {
    // The parameters are taken by value, so they live in the coroutine while it is suspended and
    // the caller's originals may go.
    auto request = createWebRequest(type, url, urlParms, postData, form);
    if (!request) throw std::invalid_argument("Bad web request type : " + ToString(type));
    auto daemon = std::make_shared<WebRequestDaemon>(request, std::move(onProgress));
    // Registered before sending, so the stall clock covers the whole transfer. Both ways out below
    // must remove it again.
    Client::FrameBus::Add(daemon, false);
    try {
        request->SendWebRequest();
        co_await Client::AsyncOperationAwaiter(request);
    } catch (...) {
        // The same clean-up as on the normal path, after which the exception goes on to the
        // awaiting code.
        Client::FrameBus::Remove(daemon);
        request->Dispose();
        throw;
    }
    Client::FrameBus::Remove(daemon);
    // Filled before Dispose releases the request. An abort by the daemon's time-out is no Success
    // either, so it also gives none.
    std::optional<Bytes> body;
    if (request->result() == Engine::WebRequestResult::Success)
        body = request->data();
    else
        Log::Error(fmt::format("Web request fail. url={0}, result={1}, error={2}", request->url(),
                               Engine::WebRequestResultName(request->result()), request->error()));
    request->Dispose();
    co_return body;
}

Task<void> WebUtils::pause(int64_t ms) {
    Client::TaskCompletionSource<void> done;
    // Uses the wrapper's clock, so a Clock set by game code governs these pauses as well.
    const int64_t until = WebRequestWrapper::Now() + ms;
    Client::FrameBus::Add(std::make_shared<Client::OnFrameProxy>(Delegate<float()>([done, until]() mutable {
                                                                     // Returning 0 keeps the item on the frame bus and -1
                                                                     // takes it off, so the task is completed once, on
                                                                     // the first frame at or past the deadline.
                                                                     if (WebRequestWrapper::Now() < until) return 0.0f;
                                                                     done.SetResult();
                                                                     return -1.0f;
                                                                 }),
                                                                 "WebUtils.Post pause"),
                          false);
    co_await done.GetTask();
}

Task<std::optional<WebUtils::Bytes>> WebUtils::Post(std::string url, UrlParams urlParms, std::optional<std::string> postData,
                                                    ProgressHandler onProgress) {
    // Only an attempt that returns none is repeated; an exception leaves at once, without the
    // final progress call. Each attempt has a new daemon, so the handler may see progress fall
    // back after a failure.
    for (int attempt = 1; attempt <= kPostAttempts; ++attempt) {
        std::optional<Bytes> body =
            co_await executeWebRequest(WebRequestType::Post, url, urlParms, postData, std::nullopt, onProgress);
        if (body) {
            SafeCall::ExectueAction(onProgress, 1.0f, url);
            co_return body;
        }
        // Runs after the last attempt too, so a Post that fails for good spends at least 3 * 3000
        // = 9000 ms in pauses.
        co_await pause(kPostPauseMS);
    }
    // Progress 1 therefore means that the request is over, not that it succeeded; the returned
    // value tells which.
    SafeCall::ExectueAction(onProgress, 1.0f, url);
    co_return std::nullopt;
}

} // namespace Tech::Vesk::Net
