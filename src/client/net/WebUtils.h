#pragma once
// WebUtils: every HTTP(S) request of the framework, in two styles.
//
// - Routine requests (GetText, GetBytes, GetTexture, Request): a
//   WebRequestWrapper started on the engine's routine runner, with retries,
//   a time-out on missing progress and callbacks. GetText, GetBytes and
//   GetTexture add the cache-busting parameter "_ts_" (a GET's URL gets
//   "?_ts_=<ms>" or "&_ts_=<ms>", a POST's form a field "_ts_").
// - Awaitable requests (Post, executeWebRequest): Tasks that complete with
//   the body, or none on failure; Post tries three times, 3000 ms apart.
//
// TextRequest runs a routine request to its end on the calling (main)
// thread, waiting for the network between its steps.
//
// Main thread only; callbacks and awaiting code run there.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/Task.h"
#include "engine/Object.h"
#include "engine/WWWForm.h"
#include "engine/WebRequest.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Net {

class WebUtils {
public:
    WebUtils() = delete;

    enum class WebRequestType : int32_t { Get = 0, Post = 1 };

    using Bytes = std::vector<uint8_t>;
    /// Query parameters in the order they are written.
    using UrlParams = std::vector<std::pair<std::string, std::string>>;
    using TextCallback = Delegate<void(const std::optional<std::string>&)>;
    using BytesCallback = Delegate<void(const std::optional<Bytes>&)>;
    using ObjectCallback = Delegate<void(const std::shared_ptr<Engine::Object>&)>;
    using ProgressHandler = Delegate<void(float)>;
    /// Turns image bytes into a texture object, or null when they are none.
    using TextureDecoder = Delegate<std::shared_ptr<Engine::Object>(std::span<const uint8_t> bytes, const std::string& url)>;

    /// Joins URL pieces: null pieces skipped, blanks around pieces trimmed,
    /// backslashes made slashes, one "/" between pieces and no "//" except
    /// the one of a scheme's "://".
    static std::string CombineUrl(std::span<const std::optional<std::string_view>> paths);
    template <class... Path>
    static std::string CombineUrl(const Path&... path) {
        const std::array<std::optional<std::string_view>, sizeof...(Path)> pieces{piece(path)...};
        return CombineUrl(std::span<const std::optional<std::string_view>>(pieces.data(), pieces.size()));
    }
    /// `url` followed by "?" (or "&" when it has a query) and the parameters,
    /// each "key=value" with both URL-encoded, joined with "&". An empty list
    /// leaves the URL as it is.
    static std::string BuildUrl(std::optional<std::string_view> url, const UrlParams& urlParms);
    /// URL encoding of UTF-8 text: letters, digits and - _ . ! * ( ) stay, a
    /// space becomes "+", every other byte %XX (upper-case hex).
    static std::string UrlEncode(std::string_view text);

    /// Routine request; `callback` gets the body as text, or none on failure.
    static void GetText(std::string url, std::optional<Engine::WWWForm> form, TextCallback callback,
                        WebRequestType requestType = WebRequestType::Get, ProgressHandler handler = {},
                        std::optional<std::string> desc = std::nullopt);
    static void GetText(std::string url, TextCallback callback, WebRequestType requestType = WebRequestType::Get,
                        ProgressHandler handler = {}, std::optional<std::string> desc = std::nullopt);
    /// Routine request; `callback` gets the body decoded as a texture, or null.
    static void GetTexture(std::string url, std::optional<Engine::WWWForm> form, ObjectCallback callback,
                           WebRequestType requestType = WebRequestType::Get, ProgressHandler handler = {},
                           std::optional<std::string> desc = std::nullopt);
    static void GetTexture(std::string url, ObjectCallback callback, WebRequestType requestType = WebRequestType::Get,
                           ProgressHandler handler = {});
    /// Routine request; `callback` gets the body bytes, or none on failure.
    static void GetBytes(std::string url, std::optional<Engine::WWWForm> form, BytesCallback callback,
                         WebRequestType requestType = WebRequestType::Get, ProgressHandler handler = {},
                         std::optional<std::string> desc = std::nullopt);
    static void GetBytes(std::string url, BytesCallback callback, WebRequestType requestType = WebRequestType::Get,
                         ProgressHandler handler = {});
    /// Routine request without callbacks and without the cache-busting parameter.
    static void Request(std::string url, std::optional<Engine::WWWForm> form = std::nullopt,
                        std::optional<std::string> desc = std::nullopt);
    /// Runs a routine request to its end on the calling thread (the main
    /// thread) and returns the body text, or none. No cache-busting parameter.
    static std::optional<std::string> TextRequest(std::string url, std::optional<Engine::WWWForm> form = std::nullopt);

    /// POST of `postData` (form-encoded) with up to three attempts, 3000 ms
    /// apart; completes with the body, or none when all fail. `onProgress`
    /// hears the download progress, and 1 once at the end.
    static Client::Task<std::optional<Bytes>> Post(std::string url, UrlParams urlParms, std::optional<std::string> postData,
                                                   ProgressHandler onProgress = {});
    /// One awaitable attempt (internal): the body, or none on failure.
    static Client::Task<std::optional<Bytes>> executeWebRequest(WebRequestType type, std::string url, UrlParams urlParms,
                                                                std::optional<std::string> postData,
                                                                std::optional<Engine::WWWForm> form,
                                                                ProgressHandler onProgress);
    /// Builds the engine request (internal); null for an unknown type.
    static std::shared_ptr<Engine::WebRequest> createWebRequest(WebRequestType type, const std::string& url,
                                                                const UrlParams& urlParms,
                                                                const std::optional<std::string>& postData,
                                                                const std::optional<Engine::WWWForm>& form);

    /// The decoder GetTexture uses (one per process); empty by default, and
    /// GetTexture then logs an error and delivers null.
    static TextureDecoder& TextureDecoding();

private:
    static std::optional<std::string_view> piece(std::nullptr_t) { return std::nullopt; }
    static std::optional<std::string_view> piece(const char* p) {
        return p ? std::optional<std::string_view>(p) : std::nullopt;
    }
    static std::optional<std::string_view> piece(std::string_view p) { return p; }
    static std::optional<std::string_view> piece(const std::string& p) { return std::string_view(p); }
    static std::optional<std::string_view> piece(const std::optional<std::string>& p) {
        return p ? std::optional<std::string_view>(*p) : std::nullopt;
    }

    /// Adds "_ts_" to the URL (Get) or to the form (Post) and starts the routine.
    static void startBusted(std::string url, std::optional<Engine::WWWForm> form, WebRequestType requestType,
                            Delegate<void(const std::shared_ptr<Engine::WebRequest>&)> completed,
                            ProgressHandler handler, std::optional<std::string> desc);
    static Client::Task<void> pause(int64_t ms);
};

/// The name of a request type ("Get", "Post"; the number for any other value).
std::string ToString(WebUtils::WebRequestType type);

} // namespace Tech::Vesk::Net
