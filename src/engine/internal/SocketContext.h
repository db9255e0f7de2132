#pragma once
// The main thread's socket context and the registry of open sockets. Not
// part of the public interface.

#include <asio/io_context.hpp>

#include <vector>

namespace Engine {
class Object;
}

namespace Engine::detail {

/// The context whose completions the network loop runs on the main thread.
/// Made at first use and never destroyed: sockets may outlive the player.
asio::io_context& socketContext();
/// The context if a socket has made it, else null (the loop makes none).
asio::io_context* madeSocketContext();

/// Sockets and listeners that are open, so that Player::Shutdown can close them.
struct SocketAccess {
    static void opened(Object* socket);
    static void closed(Object* socket);
    static int openCount();
    /// Closes every open socket and listener.
    static void closeAll();
};

} // namespace Engine::detail
