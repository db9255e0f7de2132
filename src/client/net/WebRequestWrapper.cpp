/*
 * Runs one web request as a state machine, one state per MoveNext call. Free starts an attempt and
 * Download watches it; from there Done delivers the result, or Error either waits in Reconnect for
 * another Free or gives up. End releases the request and the callbacks one step later. The
 * settings are read again on each step, so a change also affects routines already running.
 */
#include "client/net/WebRequestWrapper.h"

#include <fmt/format.h>

#include <algorithm>

#include "lite/core/SafeCall.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/core/FacadeContext.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Net {

using Logger::Log;
using Sys::SafeCall;

namespace {

// One settings object per process.
struct WebRequestWrapperState {
    static constexpr FacadeInfo Facade{"WebRequestWrapper", FacadeLayer::Client, FacadeThreads::Main};
    WebRequestSettings settings;
};

WebRequestWrapperState& wrapperState() { return FacadeContext<WebRequestWrapperState>::Get(); }

bool isFailure(Engine::WebRequestResult result) {
    return result == Engine::WebRequestResult::ConnectionError || result == Engine::WebRequestResult::ProtocolError ||
           result == Engine::WebRequestResult::DataProcessingError;
}

} // namespace

WebRequestSettings& WebRequestWrapper::Settings() { return wrapperState().settings; }

int64_t WebRequestWrapper::Now() {
    const auto& clock = Settings().Clock;
    return clock ? clock() : Utils::TimeUtils::GetMSTimeStamp();
}

WebRequestWrapper::WebRequestWrapper(std::string url_, std::optional<Engine::WWWForm> form_, Callback callback_,
                                     ProgressHandler handler_, std::optional<std::string> desc_)
    : url(std::move(url_)), form(std::move(form_)), callback(std::move(callback_)), handler(std::move(handler_)),
      desc(std::move(desc_)) {}

WebRequestWrapper::~WebRequestWrapper() { disposeRequest(); }

const std::string& WebRequestWrapper::descText() const {
    static const std::string none;
    return desc ? *desc : none;
}

void WebRequestWrapper::disposeRequest() {
    if (Request) Request->Dispose();
    Request.reset();
}

// The request of an earlier attempt is disposed first, so a wrapper holds at most one. The form is
// kept, because a retry posts it again.
void WebRequestWrapper::startRequest() {
    disposeRequest();
    if (form) {
        Request = Engine::WebRequest::Post(url, *form);
        if (Log::DebugEnabled()) {
            const auto& body = Request->uploadData();
            const bool plain = !body.empty() && std::all_of(body.begin(), body.end(), [](uint8_t b) { return b <= 128; });
            if (plain)
                Log::Debug("POST " + url + ", data=" + Utils::TextEncoding::DecodeUtf8(body) + ", desc=" + descText());
            else
                Log::Debug(fmt::format("POST {0}, data={1} bytes, desc={2}", url, body.size(), descText()));
        }
    } else {
        Request = Engine::WebRequest::Get(url);
        if (Log::DebugEnabled()) Log::Debug("GET " + url + ", desc=" + descText());
    }
    Request->SendWebRequest();
}

bool WebRequestWrapper::MoveNext() {
    const WebRequestSettings& settings = Settings();
    switch (state) {
    case StateType::Free:
        // These values belong to one attempt and start afresh; connectCount is left alone, as it
        // counts over all attempts.
        lastRate = 0;
        uploadRate = 0;
        lastTime = Now();
        state = StateType::Download;
        startRequest();
        break;
    case StateType::Download: {
        // Request is a public field; should it be empty here, the attempt starts over without
        // counting as a failure.
        if (!Request) {
            state = StateType::Free;
            break;
        }
        const auto result = Request->result();
        if (isFailure(result)) {
            const std::string text = fmt::format("url={0}, result={1}, error={2}, desc={3}", url,
                                                 Engine::WebRequestResultName(result), Request->error(), descText());
            // The prefix covers "https" as well. Other URLs are taken as local resources, whose
            // absence is logged at debug level and not retried.
            if (url.starts_with("http"))
                Log::Error("WebRequest error. " + text);
            else
                Log::Debug("Miss local resource." + text);
            state = StateType::Error;
        } else if (Request->isDone()) {
            state = StateType::Done;
        } else if (const float progress = Request->downloadProgress(); progress > lastRate) {
            lastRate = progress;
            lastTime = Now();
            if (handler) handler(progress);
        } else if (Request->uploadedBytes() > uploadRate) {
            // Upload progress counts as life too, so a large form that is still being sent does
            // not time out. It is not reported to the handler.
            uploadRate = Request->uploadedBytes();
            lastTime = Now();
        } else if (Now() - lastTime >= settings.RequestTimeout) {
            state = StateType::Error;
            Log::Error("WebRequest timeout. url=" + url + " " + descText());
        }
        break;
    }
    case StateType::Error:
        ++connectCount;
        // The count includes the failure just seen: with RetryTimes 3, failures 1 and 2 lead to a
        // retry and failure 3 ends the routine.
        if (connectCount < settings.RetryTimes && url.starts_with("http")) {
            disposeRequest();
            reconnectTime = Now() + settings.RetryInterval;
            state = StateType::Reconnect;
        } else {
            // The state changes before the callbacks run, so if one of them throws, a further step
            // does not call it again.
            state = StateType::End;
            if (handler) handler(0.0f);
            if (callback) callback(nullptr);
        }
        break;
    case StateType::Reconnect:
        if (Now() >= reconnectTime) state = StateType::Free;
        break;
    case StateType::Done: {
        const auto result = Request->result();
        if (result == Engine::WebRequestResult::Success) {
            state = StateType::End;
            SafeCall::ExectueAction(handler, 1.0f, url);
            SafeCall::ExectueAction(callback, Request, url);
        } else if (result == Engine::WebRequestResult::InProgress) {
            state = StateType::Download;
        } else {
            state = StateType::Error;
            Log::Error(fmt::format("WebRequest Error. url={0}, result={1}, error={2}, desc={3}", url,
                                   Engine::WebRequestResultName(result), Request->error(), descText()));
        }
        break;
    }
    case StateType::End:
        // Disposed one step after the callback, which can therefore read the body but must not
        // count on the request later. Clearing the delegates frees what they captured.
        disposeRequest();
        callback = {};
        handler = {};
        return false;
    }
    return true;
}

} // namespace Tech::Vesk::Net
