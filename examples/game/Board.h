#pragma once
// Board: the rules of the match-3 board, apart from any engine. An 8 x 8
// grid of tile kinds; a move swaps two neighbours and counts only when it
// lines up three or more of a kind in a row or column. Matched tiles are
// cleared, the tiles above fall into the gaps and new tiles drop in from
// the top, and that repeats while the fallen tiles make new matches (a
// cascade). New tiles come from a seeded generator, so one seed and one
// list of moves always give the same game.
//
//   Board board(5, 42);
//   Board::MoveResult result = board.Swap({3, 4}, {3, 5});
//   if (result.accepted) score += result.points;
//
// Rows count from the bottom (row 0) up, as the screen's y does.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace Game {

struct Cell {
    int row = 0;
    int col = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class Board {
public:
    static constexpr int kSize = 8;
    /// The most tile kinds a board holds (and sprites the game has).
    static constexpr int kMaxKinds = 6;
    /// A cell without a tile (only while a move resolves).
    static constexpr int kEmpty = -1;
    /// Points per tile cleared by the first match of a move; each further
    /// cascade of the same move counts once more (x2, x3, ...).
    static constexpr int kPointsPerTile = 10;

    /// A tile that fell from one cell to a lower one of its column.
    struct Fall {
        Cell from;
        Cell to;
    };
    /// One round of a move: what was matched, what fell and what was new.
    struct Cascade {
        std::vector<Cell> cleared;  ///< row by row from the bottom, left to right
        std::vector<Fall> falls;    ///< column by column, lowest first
        std::vector<Cell> spawned;  ///< new tiles, column by column, lowest first
        int points = 0;
    };
    struct MoveResult {
        bool accepted = false;          ///< false: not neighbours, or no match (the board is unchanged)
        std::vector<Cascade> cascades;  ///< in order; empty when refused
        int points = 0;                 ///< the cascades' points together
        bool reshuffled = false;        ///< the board had no move left and was dealt again
    };

    /// A board of `kinds` (3..kMaxKinds) kinds with no match on it and at
    /// least one move, dealt from `seed`. Throws std::invalid_argument for
    /// another number of kinds.
    Board(int kinds, std::uint32_t seed);
    /// A board laid out by `rows`, the top row first, one digit (the kind)
    /// per cell; later tiles come from `seed`. Throws std::invalid_argument
    /// unless there are kSize rows of kSize digits below `kinds`.
    static Board FromRows(const std::vector<std::string>& rows, int kinds, std::uint32_t seed);

    int kinds() const noexcept { return kinds_; }
    /// The kind at `cell`; kEmpty outside the board.
    int At(Cell cell) const noexcept;
    /// The board as FromRows takes it, the top row first.
    std::vector<std::string> Rows() const;

    static bool InRange(Cell cell) noexcept;
    /// Whether the two cells share a side.
    static bool Adjacent(Cell a, Cell b) noexcept;

    /// Every cell in a run of three or more of a kind across or down, row by
    /// row from the bottom, left to right, each once.
    std::vector<Cell> FindMatches() const;
    /// Whether some swap of neighbours makes a match.
    bool HasMove() const;
    /// A swap of neighbours that makes a match, the first from the bottom
    /// left; {{-1, -1}, {-1, -1}} when there is none.
    std::pair<Cell, Cell> FindMove() const;

    /// Swaps `a` and `b` when they are neighbours and the swap makes a match,
    /// then resolves every cascade; when no move is left afterwards the board
    /// is dealt again from its generator. Otherwise nothing changes.
    MoveResult Swap(Cell a, Cell b);

private:
    Board(int kinds, std::uint32_t seed, bool deal);
    int& at(Cell cell) { return cells_[static_cast<std::size_t>(cell.row * kSize + cell.col)]; }
    int next();
    void deal();
    bool matchesAt(Cell cell) const;
    Cascade collapse(const std::vector<Cell>& cleared);

    int kinds_;
    std::mt19937 random_;
    std::vector<int> cells_;
};

} // namespace Game
