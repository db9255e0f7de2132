/*
 * Keeps the grid in one flat vector and resolves moves on it. Swap tries the exchange and, when it
 * makes a match, repeats FindMatches and collapse until nothing matches, then deals again if
 * FindMove finds no pair. At is the checked read, kEmpty off the grid, so the run scans can step
 * past an edge; at is unchecked. Deals and refills share random_, so the order and number of draws
 * decide the game a seed gives.
 */
#include "Board.h"

#include <stdexcept>
#include <utility>

namespace Game {

namespace {

// Deals stop trying after this many boards without a move; with three or
// more kinds on 64 cells that never happens in practice.
constexpr int kMaxDeals = 1000;

} // namespace

Board::Board(int kinds, std::uint32_t seed) : Board(kinds, seed, true) {}

Board::Board(int kinds, std::uint32_t seed, bool dealNow)
    : kinds_(kinds), random_(seed), cells_(static_cast<std::size_t>(kSize * kSize), kEmpty) {
    // Must come before deal: with fewer than three kinds its search for a kind that makes no run
    // may never end.
    if (kinds < 3 || kinds > kMaxKinds)
        throw std::invalid_argument("a board has 3 to " + std::to_string(kMaxKinds) + " tile kinds, not " +
                                    std::to_string(kinds));
    if (dealNow) deal();
}

Board Board::FromRows(const std::vector<std::string>& rows, int kinds, std::uint32_t seed) {
    Board board(kinds, seed, false);
    if (rows.size() != static_cast<std::size_t>(kSize))
        throw std::invalid_argument("a board has " + std::to_string(kSize) + " rows, not " + std::to_string(rows.size()));
    for (int r = 0; r < kSize; ++r) {
        // The top row comes first in `rows` but row 0 is the bottom, so r = 0 reads rows[7].
        const std::string& line = rows[static_cast<std::size_t>(kSize - 1 - r)];
        if (line.size() != static_cast<std::size_t>(kSize))
            throw std::invalid_argument("board row '" + line + "' needs " + std::to_string(kSize) + " cells");
        for (int c = 0; c < kSize; ++c) {
            // The '.' that Rows writes for an empty cell gives -2 here and is refused.
            const int kind = line[static_cast<std::size_t>(c)] - '0';
            if (kind < 0 || kind >= kinds)
                throw std::invalid_argument("board row '" + line + "' has a cell that is not a kind below " +
                                            std::to_string(kinds));
            board.at({r, c}) = kind;
        }
    }
    // Nothing has been drawn from the generator yet, and matches already in the layout stay until
    // an accepted Swap clears them along with its own.
    return board;
}

int Board::At(Cell cell) const noexcept {
    return InRange(cell) ? cells_[static_cast<std::size_t>(cell.row * kSize + cell.col)] : kEmpty;
}

std::vector<std::string> Board::Rows() const {
    std::vector<std::string> rows;
    for (int r = kSize - 1; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < kSize; ++c) line += At({r, c}) == kEmpty ? '.' : static_cast<char>('0' + At({r, c}));
        rows.push_back(std::move(line));
    }
    return rows;
}

bool Board::InRange(Cell cell) noexcept { return cell.row >= 0 && cell.row < kSize && cell.col >= 0 && cell.col < kSize; }

bool Board::Adjacent(Cell a, Cell b) noexcept {
    // The squared distance is 1 only for cells sharing a side: a cell with itself gives 0, a
    // diagonal 2.
    const int dr = a.row - b.row, dc = a.col - b.col;
    return InRange(a) && InRange(b) && dr * dr + dc * dc == 1;
}

int Board::next() { return static_cast<int>(random_() % static_cast<std::uint32_t>(kinds_)); }

// A kind for every cell that makes no run with the two before it, from the
// bottom left; again while the board has no move.
void Board::deal() {
    for (int attempt = 0; attempt < kMaxDeals; ++attempt) {
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c) {
                int kind = next();
                // At most two kinds are barred, one by the row and one by the column, so three
                // kinds always leave one. With kinds 0 to 2, a pair of 0 to the left and a pair of
                // 1 below, a drawn 0 steps to 1, then 2. Stepping on instead of drawing again
                // keeps it at one draw per cell.
                while ((c >= 2 && At({r, c - 1}) == kind && At({r, c - 2}) == kind) ||
                       (r >= 2 && At({r - 1, c}) == kind && At({r - 2, c}) == kind))
                    kind = (kind + 1) % kinds_;
                at({r, c}) = kind;
            }
        if (HasMove()) return;
    }
    throw std::runtime_error("no board with a move could be dealt");
}

std::vector<Cell> Board::FindMatches() const {
    // Flags instead of a list, so a cell where a row run crosses a column run is reported once.
    std::vector<bool> matched(cells_.size(), false);
    auto mark = [&](Cell from, int dr, int dc, int length) {
        for (int i = 0; i < length; ++i)
            matched[static_cast<std::size_t>((from.row + dr * i) * kSize + from.col + dc * i)] = true;
    };
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c) {
            const int kind = At({r, c});
            // Cells off the grid also read as kEmpty, so measuring a run of kEmpty would never
            // end.
            if (kind == kEmpty) continue;
            // Runs are measured from their first cell only.
            if (At({r, c - 1}) != kind) {
                int length = 1;
                while (At({r, c + length}) == kind) ++length;
                if (length >= 3) mark({r, c}, 0, 1, length);
            }
            if (At({r - 1, c}) != kind) {
                int length = 1;
                while (At({r + length, c}) == kind) ++length;
                if (length >= 3) mark({r, c}, 1, 0, length);
            }
        }
    std::vector<Cell> cells;
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            if (matched[static_cast<std::size_t>(r * kSize + c)]) cells.push_back({r, c});
    return cells;
}

// Looks only at the runs through `cell`, which is enough to judge a swap, as only the two swapped
// cells change.
bool Board::matchesAt(Cell cell) const {
    const int kind = At(cell);
    if (kind == kEmpty) return false;
    auto run = [&](int dr, int dc) {
        // Counts the cell itself, then both directions: a tile set between two pairs of its kind
        // gives 1 + 2 + 2 = 5.
        int length = 1;
        for (int i = 1; At({cell.row + dr * i, cell.col + dc * i}) == kind; ++i) ++length;
        for (int i = 1; At({cell.row - dr * i, cell.col - dc * i}) == kind; ++i) ++length;
        return length;
    };
    return run(0, 1) >= 3 || run(1, 0) >= 3;
}

std::pair<Cell, Cell> Board::FindMove() const {
    // Swaps are tried on a copy, so the board itself stays untouched.
    Board trial = *this;
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            for (const Cell other : {Cell{r, c + 1}, Cell{r + 1, c}}) {
                // Pairing each cell with its right and upper neighbour only meets every pair once.
                if (!InRange(other)) continue;
                std::swap(trial.at({r, c}), trial.at(other));
                const bool match = trial.matchesAt({r, c}) || trial.matchesAt(other);
                std::swap(trial.at({r, c}), trial.at(other));
                if (match) return {{r, c}, other};
            }
    return {{-1, -1}, {-1, -1}};
}

bool Board::HasMove() const { return FindMove().first.row >= 0; }

Board::Cascade Board::collapse(const std::vector<Cell>& cleared) {
    Cascade cascade;
    cascade.cleared = cleared;
    for (const Cell cell : cleared) at(cell) = kEmpty;
    for (int c = 0; c < kSize; ++c) {
        // `to` is the lowest row still to be filled. If rows 1 to 3 of a column were cleared, the
        // tile at row 4 falls to 1 and row 7 to 4, then rows 5 to 7 get new tiles.
        int to = 0;
        for (int r = 0; r < kSize; ++r) {
            if (At({r, c}) == kEmpty) continue;
            // A tile with no gap below it stays put and is not listed as a fall.
            if (r != to) {
                at({to, c}) = At({r, c});
                at({r, c}) = kEmpty;
                cascade.falls.push_back({{r, c}, {to, c}});
            }
            ++to;
        }
        for (; to < kSize; ++to) {
            at({to, c}) = next();
            cascade.spawned.push_back({to, c});
        }
    }
    return cascade;
}

Board::MoveResult Board::Swap(Cell a, Cell b) {
    MoveResult result;
    if (!Adjacent(a, b)) return result;
    std::swap(at(a), at(b));
    // The board must be put back before returning, since a refused move leaves it unchanged.
    if (!matchesAt(a) && !matchesAt(b)) {
        std::swap(at(a), at(b));
        return result;
    }
    result.accepted = true;
    for (int chain = 1;; ++chain) {
        const std::vector<Cell> cleared = FindMatches();
        if (cleared.empty()) break;
        Cascade cascade = collapse(cleared);
        // Clearing 3 tiles and then 4 gives 3 * 10 * 1 + 4 * 10 * 2 = 110 points.
        cascade.points = static_cast<int>(cleared.size()) * kPointsPerTile * chain;
        result.points += cascade.points;
        result.cascades.push_back(std::move(cascade));
    }
    // Asked only once the cascades have settled, because falling and new tiles can open or close
    // moves.
    if (!HasMove()) {
        deal();
        result.reshuffled = true;
    }
    return result;
}

} // namespace Game
