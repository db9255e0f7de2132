#pragma once
// DevServer: the small game server behind `vesk serve`, for development and
// tests, on its own thread.
//
// - POST /echo: the body is a packet text (one or more padded Base64 texts
//   of game data packets, optionally followed by one space and an extra
//   text), sent form-encoded as the client sends it. The answer holds the
//   same packets as one Base64 text, and the same extra text.
// - POST /json: the answer is one packet with the first request packet's
//   code and info and a JSON sample as its data:
//   {"code":C,"info":I,"request":<the request packet's data as JSON, or
//   null>,"serverTime":<Unix ms>}.
// - GET, HEAD and POST of any other path: the file of that path below the
//   root folder, with a single "Range: bytes=..." honoured (206, or 416).
//   Paths that leave the root (through ".." or a link) are not found.
// - Faults, on the share of requests that a plan picks:
//     stall     the status line, the headers and half of the body, then
//               nothing more while the connection stays open;
//     reset     the request is read, then the connection is reset (TCP RST);
//     truncate  the full length announced, half of the body sent, then closed;
//     500       "500 Internal Server Error" with a short text.
//
// HTTP/1.1 with keep-alive; request bodies need a Content-Length. Each
// request is reported as one line to the logger.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Tech::Vesk::Cli {

/// How the server misbehaves on a request.
enum class Fault { None, Stall, Reset, Truncate, Status500 };

/// "none", "stall", "reset", "truncate" or "500".
std::string_view FaultName(Fault fault);
/// The fault of a name FaultName gives, or none for an unknown name.
std::optional<Fault> ParseFault(std::string_view name);

/// What a fault plan sees of a request.
struct RequestInfo {
    int number = 0;      ///< 1 for the first request the server read
    std::string method;  ///< "GET", "POST", ...
    std::string target;  ///< the path and query as sent
    std::string body;    ///< the request body as sent
};

/// Settings of one server.
struct DevServerOptions {
    std::string address = "127.0.0.1";  ///< listening address
    int port = 0;                        ///< 0: a port the system chooses
    std::filesystem::path root;          ///< folder of the files served; empty: none
    Fault fault = Fault::None;           ///< the fault of the share below
    double faultShare = 1.0;             ///< 0..1, spread evenly: 0.25 picks requests 4, 8, 12, ...
};

/// A development game server on its own thread.
class DevServer {
public:
    using Plan = std::function<Fault(const RequestInfo&)>;
    using Logger = std::function<void(const std::string& line)>;

    explicit DevServer(DevServerOptions options);
    /// Stops the server.
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    /// Replaces the fault and share of the options by `plan` (before Start).
    void SetFaultPlan(Plan plan);
    /// Receives one line per request, on the server's thread (before Start).
    void SetLogger(Logger logger);

    /// Listens and starts serving; throws std::system_error (or
    /// std::invalid_argument for a bad address) when it cannot listen.
    void Start();
    /// Closes the listener and every connection and waits for the thread.
    /// Safe to call again.
    void Stop();

    /// The port it listens on (after Start).
    int Port() const noexcept { return port_; }
    /// "http://127.0.0.1:<port>" (after Start).
    std::string BaseUrl() const;
    /// Requests read so far.
    int RequestCount() const noexcept { return requests_.load(); }

    struct State;

private:
    DevServerOptions options_;
    std::shared_ptr<State> state_;
    int port_ = 0;
    std::atomic<int> requests_{0};
};

} // namespace Tech::Vesk::Cli
