#pragma once
// GameSocketServer: a small TCP server that game code can start on a port of
// the device. Every accepted connection is served by a GameSocketConn (made
// by the virtual onAccept, so a derived server can supply its own), which
// logs what the peer sends; the server keeps the open connections in
// `conns` until they end. Connections outlive a Shutdown of the server.
//
// It listens on the loopback address unless told otherwise, since it writes
// whatever any peer sends to the log:
//
//   GameSocketServer server(7000);                      // 127.0.0.1:7000
//   GameSocketServerOptions everywhere;
//   everywhere.Address = "0.0.0.0";                     // every IPv4 address
//   GameSocketServer lan(7000, everywhere);
//
// Start-up, shutdown and every completion run on the main thread (the
// engine's network loop), so nothing here is locked.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "client/net/GameSocketConn.h"
#include "engine/TcpSocket.h"

namespace Tech::Vesk::Net {

/// Settings of a server, with their defaults.
struct GameSocketServerOptions {
    std::string Address = "127.0.0.1";  ///< listening address; "0.0.0.0" for every IPv4 address
    int32_t MaxLogLinesPerSecond = GameSocketConn::kDefaultLogLinesPerSecond;  ///< per connection
};

class GameSocketServer {
public:
    /// Pending connections the listener queues.
    static constexpr int kBacklog = 1024;

    /// A stopped server with no connections.
    explicit GameSocketServer(int32_t port, GameSocketServerOptions options = {});
    /// Shuts the server down; its connections stay open until they end.
    virtual ~GameSocketServer();
    GameSocketServer(const GameSocketServer&) = delete;
    GameSocketServer& operator=(const GameSocketServer&) = delete;

    /// Starts listening and accepting; does nothing when already running.
    void Startup();
    /// Stops listening; does nothing when stopped.
    void Shutdown();

    int32_t Port() const noexcept { return port_; }
    /// True while the listening socket is set.
    bool Runing() const noexcept { return Socket_ != nullptr; }
    /// The listening socket, or null.
    const std::shared_ptr<Engine::TcpListener>& Socket() const noexcept { return Socket_; }
    /// The open connections, keyed by the identity hash of the connection.
    const std::map<int32_t, std::shared_ptr<GameSocketConn>>& Conns() const noexcept { return conns; }
    const GameSocketServerOptions& Options() const noexcept { return options_; }

protected:
    /// Logs "Create new socket conn, socket={0}" (the identity hash of the
    /// accepted socket) and makes a GameSocketConn.
    virtual std::shared_ptr<GameSocketConn> onAccept(std::shared_ptr<Engine::TcpSocket> socket,
                                                     GameSocketConn::CloseCallback onClose);
    void SetSocket(std::shared_ptr<Engine::TcpListener> socket) { Socket_ = std::move(socket); }

    std::map<int32_t, std::shared_ptr<GameSocketConn>> conns;

private:
    void acceptNext(const std::shared_ptr<Engine::TcpListener>& listener);
    void onAccepted(const std::shared_ptr<Engine::TcpListener>& listener, const Engine::AcceptResult& result);
    void onConnClose(const std::shared_ptr<GameSocketConn>& conn);

    int32_t port_;
    GameSocketServerOptions options_;
    std::shared_ptr<Engine::TcpListener> Socket_;
    // Completions reach the server through this; it is cleared when the
    // server goes, so a late completion finds nothing.
    std::shared_ptr<GameSocketServer*> self_;
};

} // namespace Tech::Vesk::Net
