/*
 * Runs a small HTTP server on one background thread, where asio handlers carry each connection
 * from request head to body to answer and then to the next head. Start opens the listener and
 * launches the thread; Stop posts the shutdown to that thread and joins it, so the list of
 * connections needs no lock. A request that has been read in full gets a number, the plan picks a
 * fault for it, and the answer comes from an echo, a JSON sample or a file. The plan and the
 * logger are read on that thread without a lock, so they must be set before Start.
 */
#include "DevServer.h"

#include <asio.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "DevServerHttp.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/ByteBuffer.h"
#include "lite/data/GameDataPacket.h"
#include "lite/data/utils/Base64.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Cli {

using Net::GameDataPacket;
using Bytes = std::vector<std::uint8_t>;

std::string_view FaultName(Fault fault) {
    switch (fault) {
    case Fault::None: return "none";
    case Fault::Stall: return "stall";
    case Fault::Reset: return "reset";
    case Fault::Truncate: return "truncate";
    case Fault::Status500: return "500";
    }
    return "none";
}

std::optional<Fault> ParseFault(std::string_view name) {
    // Compares against FaultName, so the spellings live in one place. A new fault must be added to
    // this list as well as to the switch there.
    for (Fault f : {Fault::None, Fault::Stall, Fault::Reset, Fault::Truncate, Fault::Status500})
        if (FaultName(f) == name) return f;
    return std::nullopt;
}

namespace {

// ---------------------------------------------------------------------------
// Packet bodies
// ---------------------------------------------------------------------------

/// The packets of a packet text: one or more padded Base64 texts one after
/// another (each run of "=" ends one). Throws std::invalid_argument for text
/// that is not Base64.
std::vector<GameDataPacket> packetsOf(std::string_view text) {
    // The decoded parts are joined before any packet is read, so a packet may start in one Base64
    // text and end in the next.
    Bytes bytes;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('=', start);
        // Moves `end` past the whole run of "=", or to the end of the text when there is none.
        // "QUI=QUJD" is cut into "QUI=" and "QUJD". `end` lands beyond `start` each time, so the
        // loop finishes.
        end = end == std::string_view::npos ? text.size() : std::min(text.find_first_not_of('=', end), text.size());
        const Bytes part = Utils::Base64::Decode(text.substr(start, end - start));
        bytes.insert(bytes.end(), part.begin(), part.end());
        start = end;
    }
    std::vector<GameDataPacket> packets;
    // An empty text is not an error: echo and jsonSample both answer it with 200.
    if (bytes.empty()) return packets;
    // The loop below relies on From moving the buffer forward and returning none when no packet is
    // left.
    Data::ByteBuffer buffer(bytes);
    while (auto packet = GameDataPacket::From(buffer, true)) packets.push_back(std::move(*packet));
    return packets;
}

// Encodes the bytes of all packets in one go, so several Base64 texts in a request come back as
// one. An extra text that is present but empty still adds its space, which keeps it distinct from
// no extra text.
std::string packetText(const std::vector<GameDataPacket>& packets, const std::optional<std::string>& extra) {
    Bytes bytes;
    for (const auto& packet : packets) {
        const Bytes one = packet.ToBytes();
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    std::string text = Utils::Base64::Encode(bytes);
    if (extra) text += " " + *extra;
    return text;
}

/// Splits a form-decoded packet body into its packet text and extra text.
std::pair<std::string, std::optional<std::string>> splitBody(const std::string& body) {
    // Decoding comes before the search because the separating space may arrive as "+": "QUI%3D+hi"
    // becomes "QUI= hi" and splits into "QUI=" and "hi". A "+" that belongs to the Base64 must
    // therefore be sent as %2B. Further spaces stay in the extra text.
    const std::string text = Http::FormDecode(body);
    const auto space = text.find(' ');
    if (space == std::string::npos) return {text, std::nullopt};
    return {text.substr(0, space), text.substr(space + 1)};
}

Http::Response echo(const Http::Request& request) {
    const auto [text, extra] = splitBody(request.body);
    try {
        return Http::Response::Text(200, packetText(packetsOf(text), extra));
    } catch (const std::invalid_argument&) {
        return Http::Response::Text(400, "The body is not a packet text\n");
    }
}

Http::Response jsonSample(const Http::Request& request) {
    const auto [text, extra] = splitBody(request.body);
    std::vector<GameDataPacket> packets;
    try {
        packets = packetsOf(text);
    } catch (const std::invalid_argument&) {
        return Http::Response::Text(400, "The body is not a packet text\n");
    }
    // These values stand when the request holds no packet. Only the first packet is used, and the
    // extra text is ignored.
    nlohmann::json sample{{"code", 0}, {"info", 0}, {"request", nullptr}, {"serverTime", Utils::TimeUtils::GetMSTimeStamp()}};
    GameDataPacket reply;
    if (!packets.empty()) {
        sample["code"] = reply.Code = packets.front().Code;
        sample["info"] = reply.Info = packets.front().Info;
        // With exceptions turned off, text that is not JSON parses to a discarded value, which the
        // next line turns into null. A packet without string data leaves the null set above.
        if (auto data = packets.front().GetStringData()) sample["request"] = nlohmann::json::parse(*data, nullptr, false);
        if (sample["request"].is_discarded()) sample["request"] = nullptr;
    }
    reply.SetStringData(sample.dump());
    return Http::Response::Text(200, packetText({reply}, std::nullopt));
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

std::string contentTypeOf(const fs::path& file) {
    // The extension is compared exactly, so "a.PNG" goes out as application/octet-stream.
    const std::string ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".txt" || ext == ".csv") return "text/plain; charset=utf-8";
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".png") return "image/png";
    return "application/octet-stream";
}

/// The file below `root` that `target` names, or none when it names none
/// (missing, a folder, or outside the root).
std::optional<fs::path> fileOf(const fs::path& root, const std::string& target) {
    if (root.empty()) return std::nullopt;
    // The query is cut off before decoding, so an escaped question mark stays part of the name:
    // "/a%3Fb?x=1" gives "/a?b".
    const auto path = Http::PercentDecode(target.substr(0, target.find('?')));
    // A decoded %00 is refused because system calls would end the file name there.
    if (!path || path->empty() || path->front() != '/' || path->find('\0') != std::string::npos) return std::nullopt;
    fs::path relative;
    std::stringstream segments(*path);
    for (std::string segment; std::getline(segments, segment, '/');) {
        if (segment.empty() || segment == ".") continue;
        // Segments are checked after decoding, so "%2e%2e" is refused too, as is a ".." that would
        // have stayed below the root.
        if (segment == "..") return std::nullopt;
        relative /= segment;
    }
    std::error_code error;
    // Resolves links in the part of the path that exists. Start made `root` canonical, so the two
    // can be compared name by name: /srv/other against /srv/www gives "../other", which the check
    // below refuses.
    const fs::path full = fs::weakly_canonical(root / relative, error);
    if (error) return std::nullopt;
    const fs::path inside = full.lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..") return std::nullopt;  // a link that leads out
    // Folders stop here, including the root itself for the target "/", so there is no listing and
    // no index page.
    if (!fs::is_regular_file(full, error)) return std::nullopt;
    return full;
}

Http::Response file(const fs::path& root, const Http::Request& request) {
    const auto found = fileOf(root, request.target);
    if (!found) return Http::Response::Text(404, "Not found\n");
    std::ifstream in(*found, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the stream's buffer directly and leave its state flags alone, so this
    // catches a file that could not be opened.
    if (!in && !in.eof()) return Http::Response::Text(500, "Cannot read the file\n");
    Http::Response response;
    response.status = 200;
    response.contentType = contentTypeOf(*found);
    response.headers.emplace_back("Accept-Ranges", "bytes");
    if (const auto range = request.Header("range")) {
        const auto span = Http::ParseRange(*range, content.size());
        // ParseRange also gives none for malformed text and for several ranges, so those get 416
        // as well.
        if (!span) {
            // Starts a new response, which drops the file's content type and Accept-Ranges header.
            response = Http::Response::Text(416, "Range not satisfiable\n");
            response.headers.emplace_back("Content-Range", fmt::format("bytes */{}", content.size()));
            return response;
        }
        // A range that covers the whole file is answered with a plain 200.
        if (span->first != 0 || span->second != content.size()) {
            response.status = 206;
            // The span's end is exclusive while the header's is inclusive: {0, 100} of 1000 bytes
            // gives "bytes 0-99/1000". ParseRange gives no empty span, so subtracting 1 cannot
            // underflow.
            response.headers.emplace_back("Content-Range",
                                          fmt::format("bytes {}-{}/{}", span->first, span->second - 1, content.size()));
            content = content.substr(span->first, span->second - span->first);
        }
    }
    response.body = std::move(content);
    return response;
}

} // namespace

// ---------------------------------------------------------------------------
// The server
// ---------------------------------------------------------------------------

class Connection;

struct DevServer::State {
    // Declared before the acceptor, which needs it and is destroyed first. One thread runs it, so
    // handlers never overlap.
    asio::io_context context{1};
    asio::ip::tcp::acceptor acceptor{context};
    std::thread thread;
    // Weak, because a connection is kept alive by its own pending handler. The list exists so that
    // Stop can reach the open ones.
    std::vector<std::weak_ptr<Connection>> connections;  // server thread only
    fs::path root;
    Plan plan;
    Logger logger;
    // Points at the owning DevServer's counter, which RequestCount reads from other threads.
    std::atomic<int>* requests = nullptr;

    void accept();
    Http::Response route(const Http::Request& request) const;
    void log(const std::string& line) const {
        if (logger) logger(line);
    }
};

// One client socket, driven by a chain of handlers: readHead, onHead, onBody, then readHead again
// or drainAndClose. Each pending handler holds a shared_ptr to the connection, which is freed once
// a handler ends without starting another operation. Only one read or write is pending at a time,
// so the buffers and the current request can be plain members.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(DevServer::State& server, asio::ip::tcp::socket socket) : server_(server), socket_(std::move(socket)) {
        // The peer may already be gone, and then the log shows "?" for it.
        std::error_code error;
        const auto endpoint = socket_.remote_endpoint(error);
        remote_ = error ? "?" : endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
    }

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // object.
    void Start() { readHead(); }
    // Closing cancels the pending operation, whose handler then completes with an error.
    void Close() {
        std::error_code ignored;
        socket_.close(ignored);
    }

private:
    static constexpr std::size_t kMaxHead = 64 * 1024;
    static constexpr std::size_t kMaxBody = 64 * 1024 * 1024;

    // The search begins with what buffer_ already holds, so a request that arrived together with
    // the previous one is found without another read. `size` counts up to and including the empty
    // line; more bytes may follow it in the buffer.
    void readHead() {
        asio::async_read_until(socket_, asio::dynamic_buffer(buffer_, kMaxHead), "\r\n\r\n",
                               [self = shared_from_this()](const std::error_code& error, std::size_t size) {
                                   self->onHead(error, size);
                               });
    }

    void onHead(const std::error_code& error, std::size_t size) {
        // asio reports not_found when the buffer reaches kMaxHead without an empty line in it.
        if (error == asio::error::not_found) return answerAndClose(Http::Response::Text(431, "Request head too large\n"));
        if (error) return Close();
        std::string head = buffer_.substr(0, size);
        buffer_.erase(0, size);
        auto parsed = Http::ParseRequestHead(head);
        if (!parsed) return answerAndClose(Http::Response::Text(400, "Bad request\n"));
        request_ = std::move(*parsed);
        // Bodies are delimited by their length alone. A chunked body would leave no known place
        // where the next request starts.
        if (request_.Header("transfer-encoding"))
            return answerAndClose(Http::Response::Text(501, "Request bodies need a Content-Length\n"));
        // A request without Content-Length has an empty body.
        std::size_t length = 0;
        if (const auto text = request_.Header("content-length")) {
            const auto n = Http::ParseCount(*text);
            if (!n) return answerAndClose(Http::Response::Text(400, "Bad Content-Length\n"));
            if (*n > kMaxBody) return answerAndClose(Http::Response::Text(413, "Request body too large\n"));
            length = static_cast<std::size_t>(*n);
        }
        // Part or all of the body may have come with the head. With a length of 100 and 30 bytes
        // buffered, the read below waits for at least 70 more; any surplus stays in buffer_ for
        // the next request.
        if (buffer_.size() >= length) return onBody(length);
        asio::async_read(socket_, asio::dynamic_buffer(buffer_), asio::transfer_at_least(length - buffer_.size()),
                         [self = shared_from_this(), length](const std::error_code& e, std::size_t) {
                             if (e) return self->Close();
                             self->onBody(length);
                         });
    }

    void onBody(std::size_t length) {
        request_.body = buffer_.substr(0, length);
        buffer_.erase(0, length);
        // The count rises only here, so requests that onHead refuses get no number, no fault and
        // no log line.
        const RequestInfo info{++*server_.requests, request_.method, request_.target, request_.body};
        const Fault fault = server_.plan ? server_.plan(info) : Fault::None;
        const std::string line = remote_ + " \"" + request_.method + " " + request_.target + " " + request_.version + "\"";
        if (fault == Fault::Reset) {
            server_.log(line + " reset (fault reset)");
            std::error_code ignored;
            // Linger with a zero timeout makes the close send a reset instead of an orderly end.
            socket_.set_option(asio::socket_base::linger(true, 0), ignored);
            return Close();
        }
        // Stall and truncate also take the routed answer, because they send a part of the real
        // one.
        Http::Response response =
            fault == Fault::Status500 ? Http::Response::Text(500, "Internal Server Error (fault 500)\n") : server_.route(request_);
        if (request_.method == "HEAD") response.headOnly = true;
        // Any fault ends keep-alive, so the answer announces "Connection: close".
        keepAlive_ = request_.KeepAlive() && fault == Fault::None;
        // Reports the size of the body as built, even when HEAD or a fault sends less of it.
        std::string logLine = fmt::format("{} {} {} bytes", line, response.status, response.body.size());
        if (fault != Fault::None) logLine += fmt::format(" (fault {})", FaultName(fault));
        server_.log(logLine);
        std::string wire = response.Serialize(keepAlive_);
        if (fault == Fault::Stall || fault == Fault::Truncate) {
            // Only the first half of the body goes out.
            const std::size_t bodySize = response.headOnly ? 0 : response.body.size();
            // Content-Length still announces the full size. With a 120-byte head and a 1001-byte
            // body, 1121 - 1001 + 500 leaves 620 bytes. An answer to HEAD has no body to cut and
            // goes out whole.
            wire.resize(wire.size() - bodySize + bodySize / 2);
        }
        // async_write only refers to the bytes, so they must live in a member until its handler
        // runs.
        out_ = std::move(wire);
        asio::async_write(socket_, asio::buffer(out_), [self = shared_from_this(), fault](const std::error_code& e, std::size_t) {
            if (e) return self->Close();
            if (fault == Fault::Stall) return self->holdOpen();
            if (fault == Fault::Truncate || !self->keepAlive_) {
                std::error_code ignored;
                // Ends only the sending side, so the peer gets everything written and then the end
                // of the stream. For truncate, that end comes before the announced length.
                self->socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
                return self->drainAndClose();
            }
            self->readHead();
        });
    }

    // For requests refused before their body was read. Unread bytes may still be arriving, which
    // is why the socket is drained before it closes. A write error needs no handling of its own,
    // since the read that follows fails and closes.
    void answerAndClose(const Http::Response& response) {
        out_ = response.Serialize(false);
        asio::async_write(socket_, asio::buffer(out_), [self = shared_from_this()](const std::error_code&, std::size_t) {
            std::error_code ignored;
            self->socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
            self->drainAndClose();
        });
    }

    // Reads until the peer closes, so that closing never resets a
    // connection whose answer the peer has not read yet.
    void drainAndClose() {
        socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](const std::error_code& e, std::size_t) {
            if (e) return self->Close();
            self->drainAndClose();
        });
    }

    // A stalled answer: the connection stays open, silent, until the peer goes.
    void holdOpen() { drainAndClose(); }

    DevServer::State& server_;
    asio::ip::tcp::socket socket_;
    std::string remote_;
    // Bytes received and not yet consumed; they carry over from one request to the next.
    std::string buffer_;
    std::string out_;
    std::array<char, 4096> scratch_{};
    Http::Request request_;
    bool keepAlive_ = true;
};

void DevServer::State::accept() {
    acceptor.async_accept([this](const std::error_code& error, asio::ip::tcp::socket socket) {
        // Stop has closed the acceptor, so the chain of accepts ends here. Other errors skip one
        // connection and accept again.
        if (!acceptor.is_open()) return;
        if (!error) {
            auto connection = std::make_shared<Connection>(*this, std::move(socket));
            // Clearing out ended connections at each new one keeps the list from growing over a
            // long run.
            std::erase_if(connections, [](const auto& weak) { return weak.expired(); });
            connections.push_back(connection);
            connection->Start();
        }
        accept();
    });
}

// The path is compared as sent, without its query, so "/echo?x=1" is an echo while "/%65cho" names
// a file. GET /echo looks for a file too, as only POST reaches the two special answers.
Http::Response DevServer::State::route(const Http::Request& request) const {
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (request.method == "POST" && path == "/echo") return echo(request);
    if (request.method == "POST" && path == "/json") return jsonSample(request);
    if (request.method == "GET" || request.method == "HEAD" || request.method == "POST") return file(root, request);
    return Http::Response::Text(405, "Method not allowed\n");
}

DevServer::DevServer(DevServerOptions options) : options_(std::move(options)), state_(std::make_shared<State>()) {
    // The state keeps a pointer into this object, so a DevServer must stay where it was built.
    state_->requests = &requests_;
    if (options_.fault != Fault::None) {
        const double share = std::clamp(options_.faultShare, 0.0, 1.0);
        const Fault fault = options_.fault;
        // Request n misbehaves when the running share passes a whole number.
        state_->plan = [share, fault](const RequestInfo& info) {
            // With a share of 0.25, request 3 goes from 0.5 to 0.75 and passes nothing, while
            // request 4 goes from 0.75 to 1.0 and gets the fault. The small addend absorbs
            // rounding: 0.29 * 100 comes out just below 29 and would otherwise be floored to 28.
            const auto before = static_cast<long long>(std::floor((info.number - 1) * share + 1e-9));
            const auto after = static_cast<long long>(std::floor(info.number * share + 1e-9));
            return after > before ? fault : Fault::None;
        };
    }
}

DevServer::~DevServer() { Stop(); }

// An empty plan means no faults.
void DevServer::SetFaultPlan(Plan plan) { state_->plan = std::move(plan); }

void DevServer::SetLogger(Logger logger) { state_->logger = std::move(logger); }

void DevServer::Start() {
    State& s = *state_;
    if (s.thread.joinable()) throw std::logic_error("DevServer::Start: the server is already running");
    if (!options_.root.empty()) {
        std::error_code error;
        // fileOf needs the canonical form for its check against the root. With no root given,
        // s.root stays empty and file requests get 404.
        s.root = fs::canonical(options_.root, error);
        if (error || !fs::is_directory(s.root))
            throw std::invalid_argument("'" + options_.root.string() + "' is not a folder");
    }
    std::error_code error;
    const auto address = asio::ip::make_address(options_.address, error);
    if (error) throw std::invalid_argument("'" + options_.address + "' is not an IP address");
    // Checked before the cast below, which would turn 65536 into 0, a port of the system's choice.
    if (options_.port < 0 || options_.port > 65535)
        throw std::invalid_argument("port " + std::to_string(options_.port) + " is not 0..65535");
    const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(options_.port));
    s.acceptor.open(endpoint.protocol());
    // Lets a restarted server bind its port again while old connections on it are still timing
    // out.
    s.acceptor.set_option(asio::socket_base::reuse_address(true));
    s.acceptor.bind(endpoint);
    s.acceptor.listen();
    // Read back from the socket, because port 0 is replaced by a real one at bind.
    port_ = s.acceptor.local_endpoint().port();
    // Stop leaves the context stopped, and run() would return at once without this.
    s.context.restart();
    // The first accept is queued before the thread starts, since run() returns when it finds no
    // work.
    s.accept();
    s.thread = std::thread([&s] { s.context.run(); });
}

// Must not be called from the logger or the plan: they run on the server thread, which cannot join
// itself.
void DevServer::Stop() {
    State& s = *state_;
    if (!s.thread.joinable()) return;
    // Posted so that the acceptor and the connections are touched only on the server thread. The
    // reference to `s` stays valid because join waits below.
    asio::post(s.context, [&s] {
        std::error_code ignored;
        s.acceptor.close(ignored);
        for (const auto& weak : s.connections)
            if (auto connection = weak.lock()) connection->Close();
        s.connections.clear();
        // Makes run() return even though cancelled operations still have handlers waiting.
        s.context.stop();
    });
    s.thread.join();
}

std::string DevServer::BaseUrl() const {
    std::string host = options_.address == "0.0.0.0" ? "127.0.0.1" : options_.address == "::" ? "::1" : options_.address;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(port_);
}

} // namespace Tech::Vesk::Cli
