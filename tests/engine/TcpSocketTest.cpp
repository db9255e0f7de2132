/*
 * Drives the engine's TCP listener and accepted sockets over the loopback interface, with plain
 * blocking asio sockets as the remote peers. The asynchronous tests start an accept or a receive
 * whose callback stores the result in a local, then run player frames until that local is set.
 * Tests that compare descriptor counts take the baseline first and close the peer before the last
 * check, since both ends of a connection live in this process.
 */
#include "engine/TcpSocket.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <system_error>

#include "common/NetWait.h"
#include "engine/Network.h"
#include "engine/PlayerFixture.h"

namespace EngineTests {
namespace {

using Engine::AcceptResult;
using Engine::ReceiveResult;
using Engine::SocketStatus;
using Engine::TcpListener;

class TcpSocketTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The engine's socket context and the peers' reactor are made once
        // and kept; what the tests count comes on top of them.
        TcpListener::Listen("127.0.0.1", 0, 1)->Close();
        // Opened but not connected: warm closes its own descriptor when SetUp returns, so just the
        // lasting ones are in a baseline taken later.
        asio::ip::tcp::socket warm(peers_);
        warm.open(asio::ip::tcp::v4());
    }

    bool until(const std::function<bool()>& done) { return Tech::Vesk::Testing::RunFramesUntil(player(), done); }

    // Declared in the fixture so that it outlives the peer sockets made from it. The peers use
    // blocking calls, so nothing has to run this context.
    asio::io_context peers_;
    asio::ip::tcp::socket connect(int port) {
        asio::ip::tcp::socket socket(peers_);
        // The kernel finishes the handshake from the listener's backlog, so this returns before
        // any frame has delivered the accept.
        socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
        return socket;
    }
};

TEST_F(TcpSocketTest, AcceptsReceivesAndSeesTheEnd) {
    const int filesBefore = Tech::Vesk::Testing::OpenFileCount();
    // Port 0 lets the system pick a free port, read back through localPort(), so that parallel
    // runs don't collide.
    auto listener = TcpListener::Listen("127.0.0.1", 0, 16);
    ASSERT_GT(listener->localPort(), 0);
    std::shared_ptr<Engine::TcpSocket> accepted;
    listener->AcceptAsync([&](const AcceptResult& r) { accepted = r.socket; });
    auto peer = connect(listener->localPort());
    ASSERT_TRUE(until([&] { return accepted != nullptr; }));
    EXPECT_TRUE(accepted->connected());
    EXPECT_TRUE(accepted->remoteEndpoint().starts_with("127.0.0.1:"));

    std::array<uint8_t, 16> buffer{};
    std::vector<ReceiveResult> results;
    // The size of results tells which receive has ended: 1 after the data, 2 after the close.
    auto receive = [&] { accepted->ReceiveAsync(buffer, [&](const ReceiveResult& r) { results.push_back(r); }); };
    receive();
    asio::write(peer, asio::buffer(std::string("abc")));
    ASSERT_TRUE(until([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0].status, SocketStatus::Done);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(results[0].bytes)), "abc");

    receive();
    // An orderly close, so the pending receive ends as EndOfStream and not as Failed.
    peer.close();
    ASSERT_TRUE(until([&] { return results.size() == 2; }));
    EXPECT_EQ(results[1].status, SocketStatus::EndOfStream);
    EXPECT_FALSE(accepted->connected());
    accepted->Close();
    listener->Close();
    EXPECT_EQ(Engine::Network::OpenSockets(), 0);
    EXPECT_EQ(Tech::Vesk::Testing::OpenFileCount(), filesBefore);
}

TEST_F(TcpSocketTest, AResetIsAFailure) {
    auto listener = TcpListener::Listen("127.0.0.1", 0, 16);
    std::shared_ptr<Engine::TcpSocket> accepted;
    listener->AcceptAsync([&](const AcceptResult& r) { accepted = r.socket; });
    auto peer = connect(listener->localPort());
    ASSERT_TRUE(until([&] { return accepted != nullptr; }));
    std::array<uint8_t, 16> buffer{};
    std::optional<ReceiveResult> result;
    accepted->ReceiveAsync(buffer, [&](const ReceiveResult& r) { result = r; });
    // Linger with a timeout of 0 makes close() send a reset instead of an orderly end.
    peer.set_option(asio::socket_base::linger(true, 0));
    peer.close();
    ASSERT_TRUE(until([&] { return result.has_value(); }));
    EXPECT_EQ(result->status, SocketStatus::Failed);
    EXPECT_FALSE(result->error.empty());
    EXPECT_FALSE(accepted->connected());
}

TEST_F(TcpSocketTest, ClosingEndsTheWaitingOperationAsAborted) {
    auto listener = TcpListener::Listen("127.0.0.1", 0, 16);
    std::optional<AcceptResult> accept;
    listener->AcceptAsync([&](const AcceptResult& r) { accept = r; });
    listener->Close();
    EXPECT_FALSE(listener->listening());
    // The abort may be reported in a later frame, so the test waits for it.
    ASSERT_TRUE(until([&] { return accept.has_value(); }));
    EXPECT_EQ(accept->status, SocketStatus::Aborted);
}

TEST_F(TcpSocketTest, ABusyPortOrABadAddressIsRefused) {
    auto listener = TcpListener::Listen("127.0.0.1", 0, 16);
    EXPECT_THROW(TcpListener::Listen("127.0.0.1", listener->localPort(), 16), std::system_error);
    EXPECT_THROW(TcpListener::Listen("no address", 0, 16), std::invalid_argument);
    // The one open socket is the first listener: neither refused Listen leaves one behind.
    EXPECT_EQ(Engine::Network::OpenSockets(), 1);
}

TEST_F(TcpSocketTest, ShutdownClosesEverySocketAndEndsTheirWaits) {
    const int filesBefore = Tech::Vesk::Testing::OpenFileCount();
    auto listener = TcpListener::Listen("127.0.0.1", 0, 16);
    std::shared_ptr<Engine::TcpSocket> accepted;
    listener->AcceptAsync([&](const AcceptResult& r) { accepted = r.socket; });
    auto peer = connect(listener->localPort());
    ASSERT_TRUE(until([&] { return accepted != nullptr; }));
    std::array<uint8_t, 16> buffer{};
    std::optional<ReceiveResult> receive;
    accepted->ReceiveAsync(buffer, [&](const ReceiveResult& r) { receive = r; });
    // Left pending so that shutdown meets a waiting accept as well as a waiting receive.
    listener->AcceptAsync([](const AcceptResult&) {});
    Engine::Player::Shutdown();
    // No frame runs after Shutdown(), so the callback must have been called before it returned.
    ASSERT_TRUE(receive.has_value());
    EXPECT_EQ(receive->status, SocketStatus::Aborted);
    EXPECT_EQ(Engine::Network::OpenSockets(), 0);
    peer.close();
    EXPECT_EQ(Tech::Vesk::Testing::OpenFileCount(), filesBefore);
}

} // namespace
} // namespace EngineTests
