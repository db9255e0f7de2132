#pragma once
// TCP sockets of the main thread: a listener that accepts connections, and
// the connected sockets it hands out. Their completions run on the main
// thread, from the network loop the player advances each frame (see
// engine/Network.h). Sockets are engine objects: destroying one closes it,
// and Player::Shutdown closes every socket still open.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/Object.h"

namespace Engine {

namespace detail {
struct SocketAccess;
}

/// How one asynchronous socket operation ended.
enum class SocketStatus {
    Done,         ///< it did what was asked
    EndOfStream,  ///< the peer closed its side: nothing more will arrive
    Aborted,      ///< the socket was closed while the operation waited
    Failed        ///< an error (for example a reset by the peer); see the error text
};

class TcpSocket;

/// The outcome of a receive.
struct ReceiveResult {
    SocketStatus status = SocketStatus::Done;
    std::size_t bytes = 0;  ///< bytes received (Done only)
    std::string error;      ///< the error's text (Failed only)
};

/// The outcome of an accept.
struct AcceptResult {
    SocketStatus status = SocketStatus::Done;
    std::shared_ptr<TcpSocket> socket;  ///< the new connection (Done only)
    std::string error;                  ///< the error's text (Failed only)
};

/// A connected TCP stream.
class TcpSocket final : public Object {
public:
    using Received = std::function<void(const ReceiveResult&)>;

    ~TcpSocket() override;

    /// True until the socket is closed, or a receive has seen the end of the
    /// stream or an error.
    bool connected() const noexcept;
    /// "address:port" of the peer ("" once closed).
    const std::string& remoteEndpoint() const noexcept { return remote_; }

    /// Receives at most `buffer.size()` bytes into `buffer`, which must stay
    /// valid until `done` runs (on the main thread, from the network loop).
    /// A second receive while one waits throws std::logic_error. A failure of
    /// `done` is reported to the engine log.
    void ReceiveAsync(std::span<uint8_t> buffer, Received done);
    /// Shuts both directions down; the socket stays open until Close.
    void Shutdown();
    /// Closes the socket; a waiting receive completes as Aborted.
    void Close();

protected:
    void destroyNow() override;

private:
    friend struct detail::SocketAccess;
    friend class TcpListener;
    struct Impl;
    explicit TcpSocket(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
    std::string remote_;
    bool connected_ = true;
    bool receiving_ = false;
};

/// A socket that listens for connections on an address and port.
class TcpListener final : public Object {
public:
    using Accepted = std::function<void(const AcceptResult&)>;

    /// Opens an IPv4 or IPv6 socket for `address` (for example "127.0.0.1",
    /// or "0.0.0.0" for every IPv4 address), lets the address be reused, binds
    /// it to `port` (0: one the system chooses) and listens with `backlog`
    /// pending connections. Throws std::system_error (or std::invalid_argument
    /// for an address that is not one) on failure; nothing stays open then.
    /// Main thread only (std::logic_error elsewhere while a player runs).
    static std::shared_ptr<TcpListener> Listen(const std::string& address, int port, int backlog);

    ~TcpListener() override;

    /// True until Close.
    bool listening() const noexcept;
    /// The port it listens on (the chosen one when 0 was asked).
    int localPort() const noexcept { return port_; }

    /// Waits for the next connection; `done` runs on the main thread from
    /// the network loop. A second accept while one waits throws std::logic_error.
    void AcceptAsync(Accepted done);
    /// Closes the listener; a waiting accept completes as Aborted.
    void Close();

protected:
    void destroyNow() override;

private:
    friend struct detail::SocketAccess;
    struct Impl;
    explicit TcpListener(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    bool accepting_ = false;
};

} // namespace Engine
