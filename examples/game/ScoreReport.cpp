/*
 * Turns a finished level into a small JSON text and posts it as a packet, then logs the outcome
 * when the task completes. The result is not handed back to the caller.
 */
#include "ScoreReport.h"

#include <exception>

#include "client/net/HttpPacketServer.h"
#include "lite/log/Log.h"

namespace Game {

using Tech::Vesk::Logger::Log;

std::string ScoreReport::Body(int level, int score, int movesUsed, bool won) {
    // Joined by hand without escaping, which works because the values are only integers and
    // booleans.
    return "{\"level\":" + std::to_string(level) + ",\"score\":" + std::to_string(score) +
           ",\"moves\":" + std::to_string(movesUsed) + ",\"won\":" + (won ? "true" : "false") + "}";
}

void ScoreReport::Send(int level, int score, int movesUsed, bool won) const {
    if (url_.empty()) return;
    const std::string what = "the score report of level " + std::to_string(level);
    Tech::Vesk::Net::HttpPacketServer server(url_);
    auto task = server.Request(kCode, level, Body(level, score, movesUsed, won));
    // Captures copies of the text and the address, not `this`, so the callback does not depend on
    // the ScoreReport still existing.
    task.OnCompleted([what, url = url_](const Tech::Vesk::Client::Task<Tech::Vesk::Net::HttpPacketResult>& done) {
        if (const auto error = done.Exception()) {
            std::string reason = "unknown failure";
            try {
                // An exception_ptr can only be read by throwing it again; anything not derived
                // from std::exception keeps "unknown failure".
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                reason = e.what();
            } catch (...) {
            }
            Log::Warn("PuzzleGame could not send " + what + " to " + url + ": " + reason);
        } else if (done.Result().Packets.empty()) {
            Log::Warn("PuzzleGame could not send " + what + " to " + url + ": no answer (the game goes on without it)");
        } else {
            Log::Info("PuzzleGame sent " + what + " to " + url);
        }
    });
}

} // namespace Game
