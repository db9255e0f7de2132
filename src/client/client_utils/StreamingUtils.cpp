/*
 * Reads packaged files through web requests on URLs built from the streaming assets folder. The
 * Load functions hand a request routine to VeskEngine and deliver the result through the caller's
 * callback. The Get functions step the same kind of routine themselves until it ends, then return
 * what its completion callback stored in a local. In both, a null request stands for a failed read
 * and becomes an empty optional, and exceptions are caught and logged inside the completion
 * callback.
 */
#include "client/client_utils/StreamingUtils.h"

#include <chrono>
#include <exception>
#include <memory>

#include "client/core/VeskEngine.h"
#include "client/net/WebRequestWrapper.h"
#include "engine/Application.h"
#include "engine/Network.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Utils {

using Logger::Log;
using Net::WebRequestWrapper;
using RequestPtr = std::shared_ptr<Engine::WebRequest>;

namespace {

std::string textOf(const Engine::WebRequest& request) {
    return ::Tech::Vesk::Utils::TextEncoding::DecodeMarked(request.data(), false);
}

// Steps `routine` on this thread until it ends, as WebUtils::TextRequest does.
void runToEnd(WebRequestWrapper& routine) {
    while (routine.MoveNext()) Engine::Network::WaitForActivity(std::chrono::milliseconds(10));
}

} // namespace

std::string StreamingUtils::StreamingPath(std::string_view filename) {
    return ::Tech::Vesk::Utils::IOUtils::Paths({Engine::Application::streamingAssetsPath(), std::string(filename)});
}

std::string StreamingUtils::StreamingURL(std::string_view filename) {
    const std::string path = StreamingPath(filename);
    if (VeskEngine::IsAndroid()) return path.starts_with("jar:") ? path : "jar:file://" + path;
    return path.starts_with("file://") ? path : "file://" + path;
}

void StreamingUtils::LoadText(std::string filename, TextCallback callback, ProgressHandler handler) {
    // The lambda owns its file name and callback, because the request can end after LoadText has
    // returned. The name is copied rather than moved, since the URL and the log message both need
    // it.
    WebRequestWrapper::Callback completed([filename, callback = std::move(callback)](const RequestPtr& request) {
        try {
            // The callback runs for a failed read too, with none, so the caller learns of the end
            // either way. Decoding happens inside the same try, so text that fails to decode is
            // logged and the callback is not reached.
            callback(request ? std::optional<std::string>(textOf(*request)) : std::nullopt);
        } catch (...) {
            Log::Error("StreamingUtils.LoadText() Callback Error : " + filename, std::current_exception());
        }
    });
    VeskEngine::StartRoutine(std::make_shared<WebRequestWrapper>(StreamingURL(filename), std::nullopt, std::move(completed),
                                                                 std::move(handler), std::nullopt));
}

void StreamingUtils::LoadBytes(std::string filename, BytesCallback callback, ProgressHandler handler) {
    WebRequestWrapper::Callback completed([filename, callback = std::move(callback)](const RequestPtr& request) {
        try {
            // The optional is a temporary that lives only for this call, so a callback that wants
            // the bytes later has to copy them.
            callback(request ? std::optional<std::vector<uint8_t>>(request->data()) : std::nullopt);
        } catch (...) {
            Log::Error("StreamingUtils.LoadBytes() Callback Error : " + filename, std::current_exception());
        }
    });
    VeskEngine::StartRoutine(std::make_shared<WebRequestWrapper>(StreamingURL(filename), std::nullopt, std::move(completed),
                                                                 std::move(handler), std::nullopt));
}

std::optional<std::vector<uint8_t>> StreamingUtils::GetBytes(std::string filename) {
    std::optional<std::vector<uint8_t>> bytes;
    // Capturing the locals by reference works only because the routine is stepped to its end
    // before this function returns; a routine handed to VeskEngine could outlive them.
    WebRequestWrapper routine(StreamingURL(filename), std::nullopt, WebRequestWrapper::Callback([&](const RequestPtr& request) {
                                  try {
                                      if (request) bytes = request->data();
                                  } catch (...) {
                                      // Makes a copy that failed look like a failed read: the
                                      // caller gets none.
                                      bytes.reset();
                                      Log::Error("StreamingUtils.GetBytes() Error : " + filename, std::current_exception());
                                  }
                              }),
                              {}, std::nullopt);
    // Nobody else steps this routine, so the loop has to run here; between steps it waits for
    // network activity, 10 ms at a time, instead of spinning.
    runToEnd(routine);
    return bytes;
}

std::optional<std::string> StreamingUtils::GetText(std::string filename) {
    std::optional<std::string> text;
    WebRequestWrapper routine(StreamingURL(filename), std::nullopt, WebRequestWrapper::Callback([&](const RequestPtr& request) {
                                  try {
                                      // Decoding runs inside the try, so an exception from it
                                      // gives none and does not escape into the stepping loop.
                                      if (request) text = textOf(*request);
                                  } catch (...) {
                                      text.reset();
                                      Log::Error("StreamingUtils.GetText() Error : " + filename, std::current_exception());
                                  }
                              }),
                              {}, std::nullopt);
    runToEnd(routine);
    return text;
}

} // namespace Tech::Vesk::Client::Utils
