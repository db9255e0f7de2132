#include "engine/Network.h"

#include <thread>

#include "engine/Debug.h"
#include "engine/TypeName.h"
#include "engine/internal/CurlTransfer.h"
#include "engine/internal/LocalRead.h"
#include "engine/internal/NetworkRunner.h"
#include "engine/internal/SocketContext.h"

namespace Engine {
namespace detail {
namespace {

void runSocketCompletions() {
    asio::io_context* made = madeSocketContext();
    if (!made) return;
    auto& context = *made;
    // A context that ran out of work stays stopped until restarted.
    if (context.stopped()) context.restart();
    try {
        context.poll();
    } catch (...) {
        // Completions guard the callbacks they run; this is asio's own failure.
        Debug::LogError("Socket completions threw " + DescribeCurrentException());
    }
}

} // namespace

void NetworkRunner::update() {
    CurlTransfer::UpdateAll();
    LocalRead::UpdateAll();
    runSocketCompletions();
}

void NetworkRunner::shutdown() {
    CurlTransfer::ShutdownAll();
    LocalRead::AbortAll();
    SocketAccess::closeAll();
    // The closed sockets' waiting operations complete as aborted now, so
    // that whatever they hold is released before the next player starts.
    asio::io_context* made = madeSocketContext();
    if (!made) return;
    auto& context = *made;
    for (int round = 0; round < 16; ++round) {
        if (context.stopped()) context.restart();
        if (context.poll() == 0) break;
    }
}

} // namespace detail

void Network::WaitForActivity(std::chrono::milliseconds timeout) {
    using namespace detail;
    if (LocalRead::Running() == 0) {
        if (CurlTransfer::Running() > 0) {
            CurlTransfer::Wait(timeout);
        } else if (SocketAccess::openCount() > 0) {
            auto& context = socketContext();
            if (context.stopped()) context.restart();
            try {
                context.run_one_for(timeout);
            } catch (...) {
                Debug::LogError("Socket completions threw " + DescribeCurrentException());
            }
        } else {
            std::this_thread::sleep_for(timeout);
        }
    }
    NetworkRunner::update();
}

int Network::RunningRequests() { return detail::CurlTransfer::Running() + detail::LocalRead::Running(); }

int Network::OpenSockets() { return detail::SocketAccess::openCount(); }

} // namespace Engine
