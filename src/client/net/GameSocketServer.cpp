/*
 * Listens on one port and hands accepted sockets to connection objects, which it holds until they
 * end. Startup opens the listener and calls acceptNext; a completion goes to onAccepted, which
 * calls acceptNext again, so a listener has one accept waiting at a time. Socket_ is both the
 * running flag and the mark of the current loop: a completion for another listener ends that loop.
 * Callbacks hold self_ weakly, because accepts and connections can end after the server.
 */
#include "client/net/GameSocketServer.h"

#include <fmt/format.h>

#include <exception>

#include "client/core/IdentityHash.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Net {

using Logger::Log;

GameSocketServer::GameSocketServer(int32_t port, GameSocketServerOptions options)
    : port_(port), options_(std::move(options)), self_(std::make_shared<GameSocketServer*>(this)) {}

// self_ is emptied first, so a completion that arrives while Shutdown closes the listener does not
// call into an object being destroyed.
GameSocketServer::~GameSocketServer() {
    *self_ = nullptr;
    Shutdown();
}

void GameSocketServer::Startup() {
    if (Socket_) return;
    try {
        Socket_ = Engine::TcpListener::Listen(options_.Address, port_, kBacklog);
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Startup socket server fail, port={0}, error={1}", port_, e.what()), std::current_exception());
        if (Socket_) Socket_->Close();
        Socket_ = nullptr;
        return;
    }
    acceptNext(Socket_);
}

void GameSocketServer::Shutdown() {
    // Socket_ is emptied before Close, so an accept completing during the close fails the listener
    // comparison in onAccepted. The local keeps the listener alive until Close has returned.
    std::shared_ptr<Engine::TcpListener> socket = std::move(Socket_);
    if (!socket) return;
    Socket_ = nullptr;
    // A listening socket has no stream to shut down: closing it releases it
    // and ends the waiting accept.
    try {
        socket->Close();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Shutdown socket server fail, port={0}, error={1}", port_, e.what()), std::current_exception());
    }
}

void GameSocketServer::acceptNext(const std::shared_ptr<Engine::TcpListener>& listener) {
    listener->AcceptAsync([self = std::weak_ptr<GameSocketServer*>(self_), listener](const Engine::AcceptResult& result) {
        const auto server = self.lock();
        if (!server || !*server) {
            if (result.socket) result.socket->Close();
            return;
        }
        (*server)->onAccepted(listener, result);
    });
}

void GameSocketServer::onAccepted(const std::shared_ptr<Engine::TcpListener>& listener, const Engine::AcceptResult& result) {
    // A listener closed by Shutdown (perhaps already replaced by a new one) ends its loop quietly.
    if (Socket_ != listener || result.status == Engine::SocketStatus::Aborted) {
        if (result.socket) result.socket->Close();
        return;
    }
    if (result.status != Engine::SocketStatus::Done || !result.socket) {
        Log::Error(fmt::format("Socket server accept error, port={0}", port_));
        // Unlike a connection that cannot be created, a failed accept stops the server; a new
        // Startup is needed to listen again.
        Shutdown();
        return;
    }
    try {
        auto self = std::weak_ptr<GameSocketServer*>(self_);
        auto conn = onAccept(result.socket, GameSocketConn::CloseCallback([self](const std::shared_ptr<GameSocketConn>& c) {
            if (const auto server = self.lock(); server && *server) (*server)->onConnClose(c);
        }));
        if (conn) {
            // Stored before its loop starts, so an onClose that comes during startReceive finds
            // the entry to erase.
            conns[IdentityHashCode(conn.get())] = conn;
            conn->startReceive();
        } else {
            result.socket->Close();
        }
    } catch (...) {
        Log::Error(fmt::format("Create socket conn error, port={0}", port_), std::current_exception());
        result.socket->Close();
    }
    // Reached after a refused or failed connection too, so one bad peer does not end the accept
    // loop.
    acceptNext(listener);
}

std::shared_ptr<GameSocketConn> GameSocketServer::onAccept(std::shared_ptr<Engine::TcpSocket> socket,
                                                           GameSocketConn::CloseCallback onClose) {
    Log::Debug(fmt::format("Create new socket conn, socket={0}", IdentityHashCode(socket.get())));
    return std::make_shared<GameSocketConn>(std::move(socket), std::move(onClose), options_.MaxLogLinesPerSecond);
}

void GameSocketServer::onConnClose(const std::shared_ptr<GameSocketConn>& conn) {
    const auto found = conns.find(IdentityHashCode(conn.get()));
    // The key is a hash, not the identity itself, so the entry goes only if it holds this very
    // connection.
    if (found != conns.end() && found->second == conn) conns.erase(found);
}

} // namespace Tech::Vesk::Net
