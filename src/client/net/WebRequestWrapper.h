#pragma once
// WebRequestWrapper: one web request as an engine-driven routine, stepped once
// per frame: it starts an attempt, watches its progress, fails an attempt
// that makes no progress for RequestTimeout ms, retries "http"/"https" URLs
// up to RetryTimes attempts in all, RetryInterval ms apart, and calls
// `callback` exactly once: with the finished request on success (disposed
// only after the callback returns), with null on final failure.
//
//   VeskEngine::StartRoutine(std::make_shared<WebRequestWrapper>(url, std::nullopt, callback, handler, "level list"));
//
// Main thread only. Destroying a wrapper (a stopped routine) disposes the
// request it holds.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Routine.h"
#include "engine/WWWForm.h"
#include "engine/WebRequest.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Net {

/// The process-wide settings of web request routines, changeable by game code.
struct WebRequestSettings {
    int32_t RetryTimes = 3;          ///< attempts in all, for "http"/"https" URLs
    int64_t RetryInterval = 2000;    ///< ms between a failure and the next attempt
    int64_t RequestTimeout = 30000;  ///< ms without progress after which an attempt fails
    /// The ms clock of the pauses and time-outs (of WebUtils::Post too);
    /// empty: TimeUtils::GetMSTimeStamp.
    Delegate<int64_t()> Clock;
};

class WebRequestWrapper final : public Engine::IRoutine {
public:
    enum class StateType : int32_t { Free = 0, Download = 1, Error = 2, Reconnect = 3, Done = 4, End = 5 };
    using Callback = Delegate<void(const std::shared_ptr<Engine::WebRequest>&)>;
    using ProgressHandler = Delegate<void(float)>;

    /// The settings every routine reads (one set per process).
    static WebRequestSettings& Settings();
    /// Now on the settings' clock, ms.
    static int64_t Now();

    /// A routine in state Free; a request with a form is a POST of it.
    WebRequestWrapper(std::string url, std::optional<Engine::WWWForm> form, Callback callback, ProgressHandler handler,
                      std::optional<std::string> desc);
    ~WebRequestWrapper() override;

    /// One step by `state`; false once the routine has ended.
    bool MoveNext() override;
    /// Always "next frame".
    Engine::Wait current() const override { return {}; }
    /// Does nothing.
    void Reset() override {}

    std::string url;                            ///< also the description of guarded callbacks
    std::optional<Engine::WWWForm> form;        ///< the fields to post; none: a GET
    Callback callback;                          ///< called once at the end
    ProgressHandler handler;                    ///< progress, 0..1
    std::optional<std::string> desc;            ///< free text for log lines (none prints as nothing)
    std::shared_ptr<Engine::WebRequest> Request;  ///< the request in flight
    StateType state = StateType::Free;
    int64_t reconnectTime = 0;                  ///< ms: when a retry may start
    int32_t connectCount = 0;                   ///< failed attempts so far
    int64_t lastTime = 0;                       ///< ms: when progress was last seen
    float lastRate = 0;                         ///< highest download progress of this attempt
    uint64_t uploadRate = 0;                    ///< highest uploaded byte count of this attempt

private:
    void startRequest();
    void disposeRequest();
    const std::string& descText() const;
};

} // namespace Tech::Vesk::Net
