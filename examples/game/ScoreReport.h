#pragma once
// ScoreReport: tells the game server how a level ended, as one game data
// packet (code kCode, info the level's id, data a JSON text such as
// {"level":1,"score":640,"moves":9,"won":true}) posted to the server's
// packet address ("http://127.0.0.1:8080/echo" for `vesk serve`). A server
// that cannot be reached costs a warning on the log and nothing else: the
// game goes on without it.

#include <cstdint>
#include <string>

namespace Game {

class ScoreReport {
public:
    /// The packet code of a score report.
    static constexpr std::int32_t kCode = 2001;

    /// Reports to `url`; an empty one turns reports off.
    explicit ScoreReport(std::string url) : url_(std::move(url)) {}

    const std::string& url() const noexcept { return url_; }
    /// The packet's data for one finished level.
    static std::string Body(int level, int score, int movesUsed, bool won);
    /// Sends the report; the outcome is logged when the server has answered.
    void Send(int level, int score, int movesUsed, bool won) const;

private:
    std::string url_;
};

} // namespace Game
