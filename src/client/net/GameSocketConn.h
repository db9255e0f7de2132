#pragma once
// GameSocketConn: one accepted connection of the local socket server. Its
// receive loop reads whatever the peer sends, at most 1024 bytes at a time,
// and writes it to the debug log; at most `maxLogLinesPerSecond` receives of
// one connection are logged per second, the rest summed up in one line.
// When the connection ends (the peer closes it, a receive fails, or it is
// closed here) the socket is released and `onClose` runs once.
//
// Made with std::make_shared (the loop keeps the connection alive). Main
// thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/TcpSocket.h"
#include "lite/core/Delegate.h"

namespace Tech::Vesk::Net {

class GameSocketConn : public std::enable_shared_from_this<GameSocketConn> {
public:
    using CloseCallback = Delegate<void(const std::shared_ptr<GameSocketConn>&)>;

    /// Receives logged per second and connection, unless the server says otherwise.
    static constexpr int32_t kDefaultLogLinesPerSecond = 20;

    GameSocketConn(std::shared_ptr<Engine::TcpSocket> socket, CloseCallback onClose,
                   int32_t maxLogLinesPerSecond = kDefaultLogLinesPerSecond);
    virtual ~GameSocketConn();
    GameSocketConn(const GameSocketConn&) = delete;
    GameSocketConn& operator=(const GameSocketConn&) = delete;

    /// Begins the receive loop (the same as startReceive).
    void Start() { startReceive(); }
    /// The receive loop: one receive at a time until the connection ends.
    void startReceive();

    /// The accepted connection (null once released).
    const std::shared_ptr<Engine::TcpSocket>& Socket() const noexcept { return socket_; }

    CloseCallback onClose;      ///< called once when the connection ends; may be empty
    std::vector<uint8_t> bytes; ///< the receive buffer, 1024 bytes

private:
    void onReceive(const Engine::ReceiveResult& result);
    void logReceived(std::size_t count);
    void flushUnlogged();
    void end();

    std::shared_ptr<Engine::TcpSocket> socket_;
    int32_t maxLogLines_;
    double windowStart_ = -1;  // engine real time, seconds
    int32_t windowLines_ = 0;
    uint64_t unloggedBytes_ = 0;
    int32_t unloggedReceives_ = 0;
    bool ended_ = false;
};

} // namespace Tech::Vesk::Net
