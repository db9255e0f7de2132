/*
 * Runs a game socket server on the loopback address against real TCP peers and checks its
 * connections, its log and its open descriptors. The peers use blocking calls on their own
 * io_context, while the server side advances only in engine frames, so a test acts as a peer and
 * then steps frames with RunUntil until the server has noticed. RunUntil leaves the manual clock
 * still unless told otherwise, which keeps the log cap within one second. Started gives most tests
 * a running server on a free port.
 */
#include "client/net/GameSocketServer.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/net/NetFixture.h"
#include "engine/Network.h"

namespace Tech::Vesk::Net {
namespace {

using Logger::VeskLogType;
using Testing::NetFixture;
using Testing::OpenFileCount;

class GameSocketServerTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        // The engine's socket context and the peers' reactor are made once and
        // kept; the descriptors the tests count come on top of them.
        Engine::TcpListener::Listen("127.0.0.1", 0, 1)->Close();
        // Opening a socket is enough to set up the reactor; nothing is connected.
        asio::ip::tcp::socket warm(peers_);
        warm.open(asio::ip::tcp::v4());
    }
    // Blocks until the system has completed the handshake, which needs no accept by the server, so
    // no frame has to run meanwhile. A refused connection throws.
    asio::ip::tcp::socket Connect(int port) {
        asio::ip::tcp::socket socket(peers_);
        socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
        return socket;
    }
    /// A server on a port the system chose: started on port 0, the port read back.
    std::unique_ptr<GameSocketServer> Started(GameSocketServerOptions options = {}) {
        // Port 0 lets the system choose. The probe must be closed before Startup, because the
        // server listens on the same number.
        auto probe = Engine::TcpListener::Listen("127.0.0.1", 0, 1);
        const int port = probe->localPort();
        probe->Close();
        auto server = std::make_unique<GameSocketServer>(port, std::move(options));
        server->Startup();
        return server;
    }
    // Counts the summary line for unlogged receives too, as it has the same prefix; the flood test
    // relies on that.
    int receiveLines() {
        int n = 0;
        for (const auto& m : log().messages(VeskLogType::Debug)) n += m.starts_with("Receive : ") ? 1 : 0;
        return n;
    }

    // Kept in the fixture so that it outlives the sockets the tests hold as locals.
    asio::io_context peers_;
};

TEST_F(GameSocketServerTest, LogsWhatAPeerSendsAndForgetsItWhenItGoes) {
    auto server = Started();
    ASSERT_TRUE(server->Runing());
    EXPECT_EQ(server->Options().Address, "127.0.0.1");
    auto peer = Connect(server->Port());
    ASSERT_TRUE(RunUntil([&] { return server->Conns().size() == 1; }));
    EXPECT_TRUE(log().ContainsPart(VeskLogType::Debug, "Create new socket conn, socket="));
    asio::write(peer, asio::buffer(std::string("abc")));
    ASSERT_TRUE(RunUntil([&] { return receiveLines() == 1; }));
    EXPECT_TRUE(log().Contains(VeskLogType::Debug, "Receive : 3 abc"));
    peer.close();
    ASSERT_TRUE(RunUntil([&] { return server->Conns().empty(); }));
    EXPECT_TRUE(log().Contains(VeskLogType::Debug, "Connection is disconnected"));
}

TEST_F(GameSocketServerTest, ServesManyConnectionsAtOnceAndLeaksNothing) {
    // Taken before the server exists, so its listener and all 100 socket ends must be gone for the
    // last check to hold.
    const int filesBefore = OpenFileCount();
    auto server = Started();
    std::vector<asio::ip::tcp::socket> peers;
    for (int i = 0; i < 50; ++i) peers.push_back(Connect(server->Port()));
    ASSERT_TRUE(RunUntil([&] { return server->Conns().size() == 50; }));
    for (auto& peer : peers) asio::write(peer, asio::buffer(std::string("x")));
    ASSERT_TRUE(RunUntil([&] { return receiveLines() == 50; }));
    // Half leave politely, half vanish with a reset.
    for (std::size_t i = 0; i < peers.size(); ++i) {
        // Lingering for zero seconds makes close send a reset instead of an orderly end.
        if (i % 2) peers[i].set_option(asio::socket_base::linger(true, 0));
        peers[i].close();
    }
    ASSERT_TRUE(RunUntil([&] { return server->Conns().empty(); }));
    // Only the 25 peers with an even index close in order and give this line; the 25 resets are
    // logged in another way, but not as errors.
    EXPECT_EQ(log().Count(VeskLogType::Debug, "Connection is disconnected"), 25);
    EXPECT_EQ(log().Count(VeskLogType::Error), 0);
    server->Shutdown();
    EXPECT_EQ(Engine::Network::OpenSockets(), 0);
    EXPECT_EQ(OpenFileCount(), filesBefore);
}

TEST_F(GameSocketServerTest, AResetClosesTheConnectionAndDropsIt) {
    auto server = Started();
    auto peer = Connect(server->Port());
    ASSERT_TRUE(RunUntil([&] { return server->Conns().size() == 1; }));
    // This copy keeps the connection reachable after the server has dropped its entry, so its
    // socket can be checked below.
    const auto conn = server->Conns().begin()->second;
    peer.set_option(asio::socket_base::linger(true, 0));
    peer.close();
    ASSERT_TRUE(RunUntil([&] { return server->Conns().empty(); }));
    EXPECT_TRUE(log().ContainsPart(VeskLogType::Debug, "Connection receive error : "));
    EXPECT_EQ(conn->Socket(), nullptr);
}

TEST_F(GameSocketServerTest, AFloodIsLoggedUpToTheCapEachSecond) {
    GameSocketServerOptions options;
    options.MaxLogLinesPerSecond = 5;
    auto server = Started(options);
    auto peer = Connect(server->Port());
    ASSERT_TRUE(RunUntil([&] { return server->Conns().size() == 1; }));
    // Large enough to take more than five receives, all within one second because the clock stands
    // still. The summary must be written by the time the connection is gone, without waiting for
    // the next second.
    const std::string flood(256 * 1024, 'f');
    asio::write(peer, asio::buffer(flood));
    peer.close();
    ASSERT_TRUE(RunUntil([&] { return server->Conns().empty(); }));
    EXPECT_EQ(receiveLines(), 6);  // five receives, then the sum of the rest
    EXPECT_TRUE(log().ContainsPart(VeskLogType::Debug, " receives not logged (more than 5 a second)"));
}

TEST_F(GameSocketServerTest, TheCapStartsAgainEverySecond) {
    GameSocketServerOptions options;
    options.MaxLogLinesPerSecond = 1;
    auto server = Started(options);
    auto peer = Connect(server->Port());
    ASSERT_TRUE(RunUntil([&] { return server->Conns().size() == 1; }));
    for (int second = 1; second <= 3; ++second) {
        asio::write(peer, asio::buffer(std::string("s")));
        ASSERT_TRUE(RunUntil([&] { return receiveLines() == second; }));
        // Moves the clock on by a full second. Without it the next receive would exceed the cap of
        // 1 and the wait for its line would fail.
        StepFrames(1, 1.0f);
    }
}

TEST_F(GameSocketServerTest, StartupTwiceListensOnceAndShutdownTwiceIsQuiet) {
    auto server = Started();
    // Comparing the listener itself shows that the second Startup keeps the old one instead of
    // opening another.
    const auto listener = server->Socket();
    server->Startup();
    EXPECT_EQ(server->Socket(), listener);
    EXPECT_EQ(Engine::Network::OpenSockets(), 1);
    server->Shutdown();
    server->Shutdown();
    EXPECT_FALSE(server->Runing());
    EXPECT_EQ(log().Count(VeskLogType::Error), 0);
}

TEST_F(GameSocketServerTest, ABusyPortLeavesTheServerStopped) {
    auto first = Started();
    // The first server still holds the port, so this Startup fails; it reports that in the log and
    // does not throw.
    GameSocketServer second(first->Port());
    second.Startup();
    EXPECT_FALSE(second.Runing());
    EXPECT_TRUE(log().ContainsPart(VeskLogType::Error,
                                   "Startup socket server fail, port=" + std::to_string(first->Port()) + ", error="));
}

TEST_F(GameSocketServerTest, ConnectionsOutliveAShutdownAndTheServerStartsAgain) {
    auto server = Started();
    auto peer = Connect(server->Port());
    ASSERT_TRUE(RunUntil([&] { return server->Conns().size() == 1; }));
    // Shutdown closes the listener only: the accepted connection stays in Conns and is still read.
    // After the restart it counts next to the new one, which makes two.
    server->Shutdown();
    asio::write(peer, asio::buffer(std::string("still here")));
    ASSERT_TRUE(RunUntil([&] { return receiveLines() == 1; }));
    EXPECT_TRUE(log().Contains(VeskLogType::Debug, "Receive : 10 still here"));
    server->Startup();
    ASSERT_TRUE(server->Runing());
    auto second = Connect(server->Port());
    ASSERT_TRUE(RunUntil([&] { return server->Conns().size() == 2; }));
}

TEST_F(GameSocketServerTest, APlayerShutdownClosesConnectionsLeftOpen) {
    const int filesBefore = OpenFileCount();
    auto server = Started();
    auto peer = Connect(server->Port());
    ASSERT_TRUE(RunUntil([&] { return server->Conns().size() == 1; }));
    Engine::Player::Shutdown();
    EXPECT_TRUE(server->Conns().empty());
    EXPECT_EQ(Engine::Network::OpenSockets(), 0);
    // The peer's own descriptor counts as well, so it has to be closed before the comparison.
    peer.close();
    EXPECT_EQ(OpenFileCount(), filesBefore);
}

class CountingServer : public GameSocketServer {
public:
    using GameSocketServer::GameSocketServer;
    int made = 0;

protected:
    // Throws on the first accept only, after counting it, and leaves later ones to the base class.
    // `made` therefore counts attempts, not connections.
    std::shared_ptr<GameSocketConn> onAccept(std::shared_ptr<Engine::TcpSocket> socket, GameSocketConn::CloseCallback onClose) override {
        ++made;
        if (made == 1) throw std::runtime_error("first one refused");
        return GameSocketServer::onAccept(std::move(socket), std::move(onClose));
    }
};

TEST_F(GameSocketServerTest, ADerivedServerMakesTheConnectionsAndItsFailureIsLogged) {
    auto probe = Engine::TcpListener::Listen("127.0.0.1", 0, 1);
    const int port = probe->localPort();
    probe->Close();
    CountingServer server(port);
    server.Startup();
    // Both connects succeed even though the server turns one down, because the failure comes
    // later, when a frame accepts the connection.
    auto refused = Connect(port);
    auto served = Connect(port);
    ASSERT_TRUE(RunUntil([&] { return server.Conns().size() == 1; }));
    EXPECT_EQ(server.made, 2);
    EXPECT_TRUE(log().Contains(VeskLogType::Error, "Create socket conn error, port=" + std::to_string(port)));
    EXPECT_TRUE(server.Runing());
}

} // namespace
} // namespace Tech::Vesk::Net
