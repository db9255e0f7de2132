#pragma once
// The engine's network loop: the web transfers (engine/WebRequest.h) and the
// socket completions of the main thread (engine/TcpListener.h,
// engine/TcpSocket.h). The player advances it once per frame, before the
// asynchronous operations and the routines, so a routine waiting on a
// request that ends in a frame resumes in that frame. Player::Shutdown
// aborts every request and closes every socket.

#include <chrono>

namespace Engine {

/// Static facade over the network loop. Main thread only.
class Network {
public:
    /// Waits until a transfer or a socket has something to do, or `timeout`
    /// has passed, then advances them as a frame would. For main-thread code
    /// that must wait for a request to end without running frames (the
    /// blocking reads). Returns without waiting while local reads are pending.
    static void WaitForActivity(std::chrono::milliseconds timeout);
    /// Web requests sent and not yet done.
    static int RunningRequests();
    /// Sockets and listeners open.
    static int OpenSockets();
};

} // namespace Engine
