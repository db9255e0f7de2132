/*
 * Keeps a receive loop running on a socket and logs what arrives. startReceive and onReceive call
 * each other until the socket closes, fails or is aborted, and then end() raises onClose. Logging
 * is limited per second, with the surplus summed up in one line.
 */
#include "client/net/GameSocketConn.h"

#include <fmt/format.h>

#include <span>

#include "engine/Time.h"
#include "lite/core/SafeCall.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Net {

using Logger::Log;

GameSocketConn::GameSocketConn(std::shared_ptr<Engine::TcpSocket> socket, CloseCallback onClose_, int32_t maxLogLinesPerSecond)
    : onClose(std::move(onClose_)), bytes(1024), socket_(std::move(socket)), maxLogLines_(maxLogLinesPerSecond) {}

// Closes without raising onClose: shared_from_this, which end() needs, no longer works in a
// destructor.
GameSocketConn::~GameSocketConn() {
    if (socket_) socket_->Close();
}

void GameSocketConn::startReceive() {
    if (!socket_ || !socket_->connected()) return end();
    // The captured pointer keeps this object alive while a receive is pending, so it must be owned
    // by a shared_ptr.
    socket_->ReceiveAsync(bytes, [self = shared_from_this()](const Engine::ReceiveResult& result) { self->onReceive(result); });
}

void GameSocketConn::onReceive(const Engine::ReceiveResult& result) {
    switch (result.status) {
    case Engine::SocketStatus::Done:
        if (result.bytes > 0) {
            logReceived(result.bytes);
            // The next receive starts only after logging, because it writes into the same buffer.
            return startReceive();
        }
        // A finished receive of zero bytes is treated as the end of the stream.
        [[fallthrough]];
    case Engine::SocketStatus::EndOfStream:
        Log::Debug("Connection is disconnected");
        if (socket_) socket_->Close();
        return startReceive();
    case Engine::SocketStatus::Failed:
        // A reset by the peer, say: the connection is over as surely as after a close.
        Log::Debug("Connection receive error : " + result.error);
        if (socket_) socket_->Close();
        return end();
    case Engine::SocketStatus::Aborted:
        return end();
    }
}

void GameSocketConn::logReceived(std::size_t count) {
    const double now = Engine::Time::realtimeSinceStartup();
    // The old window's summary is written before the counters restart. With a limit of 5, eight
    // receives in one second log five lines, and the other three are summed up at the first
    // receive after it, or in end().
    if (windowStart_ < 0 || now - windowStart_ >= 1.0) {
        flushUnlogged();
        windowStart_ = now;
        windowLines_ = 0;
    }
    if (windowLines_ >= maxLogLines_) {
        unloggedBytes_ += count;
        ++unloggedReceives_;
        return;
    }
    ++windowLines_;
    Log::Debug(fmt::format("Receive : {0} ", count) +
               Utils::TextEncoding::DecodeUtf8(std::span<const uint8_t>(bytes.data(), count)));
}

void GameSocketConn::flushUnlogged() {
    if (unloggedReceives_ == 0) return;
    Log::Debug(fmt::format("Receive : {0} bytes in {1} receives not logged (more than {2} a second)", unloggedBytes_,
                           unloggedReceives_, maxLogLines_));
    unloggedBytes_ = 0;
    unloggedReceives_ = 0;
}

void GameSocketConn::end() {
    if (ended_) return;
    // Set before the socket is closed and onClose runs, so a nested or later call returns at once
    // and onClose is raised only once.
    ended_ = true;
    flushUnlogged();
    if (socket_) socket_->Close();
    socket_.reset();
    Sys::SafeCall::ExectueAction(onClose, shared_from_this(), "GameSocketConn.onClose");
}

} // namespace Tech::Vesk::Net
