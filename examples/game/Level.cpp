/*
 * Turns the level table's CSV text into checked levels and plays one of them. Parse leaves out a
 * bad line with an error and keeps the rest, and its ranges match what Board accepts. LevelPlay
 * passes swaps to its board and counts moves and points until the level is won or lost.
 */
#include "Level.h"

#include <algorithm>
#include <array>

#include "lite/data/CSVData.h"

namespace Game {

namespace {

constexpr std::array<std::string_view, 5> kColumns{"id", "moves", "target", "kinds", "seed"};

// A whole decimal number in [low, high], or false.
bool wholeNumber(const std::optional<std::string>& text, long long low, long long high, long long& out) {
    // Twelve characters at most keep n far from overflowing, while the largest seed, 4294967295,
    // needs only ten.
    if (!text || text->empty() || text->size() > 12) return false;
    std::size_t i = 0;
    const bool negative = (*text)[0] == '-';
    if (negative) i = 1;
    // A lone "-" has no digits.
    if (i == text->size()) return false;
    long long n = 0;
    for (; i < text->size(); ++i) {
        const char c = (*text)[i];
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    // `out` is set even when the range test then fails, so callers may use it only after true.
    out = negative ? -n : n;
    return out >= low && out <= high;
}

} // namespace

LevelTable LevelTable::Parse(std::string_view csv) {
    LevelTable table;
    const Tech::Vesk::Data::CSVData data(csv, 1, 0);
    // Checked before any line is read, because `cell` below uses the result of find without
    // testing it.
    for (const auto column : kColumns)
        if (!data.Columns().contains(column)) {
            table.errors.push_back("the level table has no column \"" + std::string(column) +
                                   "\" (its first row names id, moves, target, kinds and seed)");
            return table;
        }
    for (int line = 0; line < data.Length(); ++line) {
        const auto row = data.GetLine(line);
        if (!row || row->empty() || (row->size() == 1 && (*row)[0].empty())) continue;  // a blank line
        long long id = 0, moves = 0, target = 0, kinds = 0, seed = 0;
        const int fileLine = line + 2;
        const auto cell = [&](std::string_view name) { return data.GetValue(line, data.Columns().find(name)->second); };
        // These limits also make the narrowing casts below lossless.
        if (!wholeNumber(cell("id"), 1, 1'000'000, id) || !wholeNumber(cell("moves"), 1, 1000, moves) ||
            !wholeNumber(cell("target"), 1, 100'000'000, target) ||
            !wholeNumber(cell("kinds"), 3, Board::kMaxKinds, kinds) || !wholeNumber(cell("seed"), 0, 4294967295LL, seed)) {
            table.errors.push_back("level table line " + std::to_string(fileLine) +
                                   " is left out: it needs a whole id of 1 or more, moves 1..1000, a target of 1 or "
                                   "more, kinds 3.." + std::to_string(Board::kMaxKinds) + " and a seed 0..4294967295");
            continue;
        }
        // The first level with an id wins; later ones are reported and dropped.
        const bool repeated = std::any_of(table.levels.begin(), table.levels.end(),
                                          [&](const Level& l) { return l.id == static_cast<int>(id); });
        if (repeated) {
            table.errors.push_back("level table line " + std::to_string(fileLine) + " is left out: level " +
                                   std::to_string(id) + " is already defined");
            continue;
        }
        table.levels.push_back({static_cast<int>(id), static_cast<int>(moves), static_cast<int>(target),
                                static_cast<int>(kinds), static_cast<std::uint32_t>(seed)});
    }
    return table;
}

LevelPlay::LevelPlay(const Level& level)
    : level_(level), board_(level.kinds, level.seed), movesLeft_(level.moves) {}

Board::MoveResult LevelPlay::Play(Cell a, Cell b) {
    // Once the level is over, the empty result reads as a refused move and the board stays as it
    // is.
    if (state_ != LevelState::Playing) return {};
    Board::MoveResult result = board_.Swap(a, b);
    // A refused swap costs no move.
    if (!result.accepted) return result;
    --movesLeft_;
    score_ += result.points;
    // The target is tested first, so reaching it with the last move wins: at 90 of 100 points, a
    // final move worth 30 gives Won, not Lost.
    if (score_ >= level_.target) state_ = LevelState::Won;
    else if (movesLeft_ == 0) state_ = LevelState::Lost;
    return result;
}

} // namespace Game
