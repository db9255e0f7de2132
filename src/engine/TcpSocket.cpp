/*
 * Wraps asio's acceptor and stream sockets as engine objects that report each outcome through a
 * callback. Listen opens a TcpListener, AcceptAsync hands out TcpSocket objects, and ReceiveAsync
 * reads from them; all share one io_context, and completions run only when that context is run.
 * Each waiting operation holds a shared pointer to its object, so the object outlives the wait.
 * Constructors enter the object in a registry and Close takes it out, which lets closeAll reach
 * whatever is still open.
 */
#include "engine/TcpSocket.h"

#include <asio/ip/tcp.hpp>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/TypeName.h"
#include "engine/internal/SocketContext.h"

namespace Engine {

namespace detail {
namespace {

// Raw, non-owning pointers: an object is listed from its constructor until Close, which the
// destructor also calls, so no entry outlives its object.
std::vector<Object*>& openSockets() {
    static std::vector<Object*> sockets;
    return sockets;
}

// Gives an empty text when the peer can no longer be asked. An IPv6 peer is written without
// brackets, as in "::1:8080".
std::string endpointText(const asio::ip::tcp::socket& socket) {
    std::error_code error;
    const auto endpoint = socket.remote_endpoint(error);
    if (error) return {};
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

// Closing a socket cancels its waiting operation with operation_aborted, which is why that code
// counts as Aborted and not as a failure.
SocketStatus statusOf(const std::error_code& error) {
    if (!error) return SocketStatus::Done;
    if (error == asio::error::eof) return SocketStatus::EndOfStream;
    if (error == asio::error::operation_aborted) return SocketStatus::Aborted;
    return SocketStatus::Failed;
}

// Keeps an exception of the user's callback from travelling up through asio into whoever runs the
// context.
template <class Callback, class Result>
void guarded(const Callback& done, const Result& result, const std::string& what) {
    try {
        done(result);
    } catch (...) {
        Debug::LogError(what + " threw " + DescribeCurrentException());
    }
}

} // namespace

namespace {
// Set only once the context exists, so madeSocketContext can tell whether there is one without
// creating it.
std::atomic<asio::io_context*> made{nullptr};
}

asio::io_context& socketContext() {
    static auto* context = [] {
        // The context is never deleted, so sockets destroyed during static teardown still have it.
        // The 1 is asio's concurrency hint for a single running thread.
        auto* c = new asio::io_context(1);
        made.store(c);
        return c;
    }();
    return *context;
}

asio::io_context* madeSocketContext() { return made.load(); }

void SocketAccess::opened(Object* socket) { openSockets().push_back(socket); }

void SocketAccess::closed(Object* socket) { std::erase(openSockets(), socket); }

int SocketAccess::openCount() { return static_cast<int>(openSockets().size()); }

void SocketAccess::closeAll() {
    // The list is swapped out first because each Close erases its own entry from openSockets(),
    // which would invalidate a loop over the live list.
    const std::vector<Object*> sockets = std::exchange(openSockets(), {});
    for (Object* socket : sockets) {
        if (auto* connection = dynamic_cast<TcpSocket*>(socket)) connection->Close();
        else if (auto* listener = dynamic_cast<TcpListener*>(socket)) listener->Close();
    }
}

} // namespace detail

// ---------------------------------------------------------------------------
// TcpSocket
// ---------------------------------------------------------------------------

struct TcpSocket::Impl {
    explicit Impl(asio::ip::tcp::socket s) : socket(std::move(s)) {}
    asio::ip::tcp::socket socket;
};

TcpSocket::TcpSocket(std::unique_ptr<Impl> impl) : Object("TcpSocket"), impl_(std::move(impl)) {
    remote_ = detail::endpointText(impl_->socket);
    detail::SocketAccess::opened(this);
}

TcpSocket::~TcpSocket() { Close(); }

// The two conditions differ after the peer has closed: the handle is still open, but a receive has
// already cleared connected_.
bool TcpSocket::connected() const noexcept { return connected_ && impl_->socket.is_open(); }

void TcpSocket::ReceiveAsync(std::span<uint8_t> buffer, Received done) {
    // The flag falls only when the completion runs, so a receive started right after Close, with
    // the aborted one still queued, also throws.
    if (receiving_) throw std::logic_error("TcpSocket::ReceiveAsync while another receive waits");
    auto self = std::static_pointer_cast<TcpSocket>(shared_from_this());
    if (!impl_->socket.is_open()) {
        // Posted rather than called directly, so `done` never runs inside ReceiveAsync, even on a
        // closed socket.
        asio::post(detail::socketContext(), [self, done = std::move(done)] {
            detail::guarded(done, ReceiveResult{SocketStatus::Aborted, 0, {}}, "Receive completion of " + self->name());
        });
        return;
    }
    receiving_ = true;
    // Completes with whatever has arrived: 100 waiting bytes and a 4096-byte buffer give bytes =
    // 100. Callers that need a full message must receive again.
    impl_->socket.async_read_some(asio::buffer(buffer.data(), buffer.size()),
                                  [self, done = std::move(done)](const std::error_code& error, std::size_t bytes) {
                                      // Lowered before the callback runs, so `done` can start the
                                      // next receive itself.
                                      self->receiving_ = false;
                                      ReceiveResult result{detail::statusOf(error), 0, {}};
                                      if (result.status == SocketStatus::Done) result.bytes = bytes;
                                      if (result.status == SocketStatus::Failed) result.error = error.message();
                                      // Aborted needs no change here, since Close has already
                                      // cleared connected_.
                                      if (result.status == SocketStatus::EndOfStream ||
                                          result.status == SocketStatus::Failed)
                                          self->connected_ = false;
                                      detail::guarded(done, result, "Receive completion of " + self->name());
                                  });
}

void TcpSocket::Shutdown() {
    std::error_code ignored;
    impl_->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
}

void TcpSocket::Close() {
    connected_ = false;
    // Makes repeated calls harmless: destroyNow closes first and the destructor calls Close again.
    if (!impl_->socket.is_open()) return;
    std::error_code ignored;
    impl_->socket.close(ignored);
    remote_.clear();
    detail::SocketAccess::closed(this);
}

// Closing here matters because a waiting receive holds a reference: the destructor alone would not
// run until that receive ended.
void TcpSocket::destroyNow() {
    Close();
    Object::destroyNow();
}

// ---------------------------------------------------------------------------
// TcpListener
// ---------------------------------------------------------------------------

struct TcpListener::Impl {
    asio::ip::tcp::acceptor acceptor{detail::socketContext()};
};

TcpListener::TcpListener(std::unique_ptr<Impl> impl) : Object("TcpListener"), impl_(std::move(impl)) {
    // Read back after bind, so a request for port 0 yields the port the system chose.
    port_ = impl_->acceptor.local_endpoint().port();
    detail::SocketAccess::opened(this);
}

TcpListener::~TcpListener() { Close(); }

std::shared_ptr<TcpListener> TcpListener::Listen(const std::string& address, int port, int backlog) {
    // Without a current player the thread is not checked.
    if (Player::current() && std::this_thread::get_id() != Player::mainThreadId())
        throw std::logic_error("Engine::TcpListener::Listen called on another thread: sockets belong to the player's main thread");
    std::error_code error;
    // Only numeric addresses parse; a host name such as "localhost" is not resolved and is refused
    // below.
    const auto ip = asio::ip::make_address(address, error);
    if (error) throw std::invalid_argument("'" + address + "' is not an IP address");
    if (port < 0 || port > 65535) throw std::invalid_argument("port " + std::to_string(port) + " is not 0..65535");
    const asio::ip::tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    auto impl = std::make_unique<Impl>();
    impl->acceptor.open(endpoint.protocol());  // these throw asio::system_error, a std::system_error
    // Has to come before bind to have an effect on it.
    impl->acceptor.set_option(asio::socket_base::reuse_address(true));
    impl->acceptor.bind(endpoint);
    impl->acceptor.listen(backlog);
    // The object is built and registered only after every step has succeeded; if one throws,
    // `impl` closes the acceptor as it goes out of scope.
    return std::shared_ptr<TcpListener>(new TcpListener(std::move(impl)));
}

bool TcpListener::listening() const noexcept { return impl_->acceptor.is_open(); }

void TcpListener::AcceptAsync(Accepted done) {
    if (accepting_) throw std::logic_error("TcpListener::AcceptAsync while another accept waits");
    auto self = std::static_pointer_cast<TcpListener>(shared_from_this());
    if (!impl_->acceptor.is_open()) {
        // As in ReceiveAsync, a closed listener answers through the context and not from within
        // this call.
        asio::post(detail::socketContext(), [self, done = std::move(done)] {
            detail::guarded(done, AcceptResult{SocketStatus::Aborted, nullptr, {}}, "Accept completion of " + self->name());
        });
        return;
    }
    accepting_ = true;
    impl_->acceptor.async_accept([self, done = std::move(done)](const std::error_code& error, asio::ip::tcp::socket socket) {
        // Cleared first, so `done` can call AcceptAsync again to keep accepting.
        self->accepting_ = false;
        AcceptResult result{detail::statusOf(error), nullptr, {}};
        // Success wraps the new connection, which registers itself. Any other outcome except an
        // abort is reported as Failed with its message.
        if (result.status == SocketStatus::Done)
            result.socket = std::shared_ptr<TcpSocket>(new TcpSocket(std::make_unique<TcpSocket::Impl>(std::move(socket))));
        else if (result.status != SocketStatus::Aborted)
            result = AcceptResult{SocketStatus::Failed, nullptr, error.message()};
        detail::guarded(done, result, "Accept completion of " + self->name());
    });
}

void TcpListener::Close() {
    if (!impl_->acceptor.is_open()) return;
    std::error_code ignored;
    impl_->acceptor.close(ignored);
    detail::SocketAccess::closed(this);
}

void TcpListener::destroyNow() {
    Close();
    Object::destroyNow();
}

} // namespace Engine
