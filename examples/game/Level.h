#pragma once
// Levels and the play of one level, apart from any engine.
//
// The level table is CSV text with a header row naming the columns
// id, moves, target, kinds and seed, one level per line after it:
//
//   id,moves,target,kinds,seed
//   1,12,600,5,1001
//
// A level is won as soon as its score reaches the target, and lost when its
// moves run out short of it; refused swaps cost no move.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Board.h"

namespace Game {

struct Level {
    int id = 0;
    int moves = 0;           ///< swaps the player has, at least 1
    int target = 0;          ///< points that win the level, at least 1
    int kinds = 0;           ///< tile kinds on the board, 3..Board::kMaxKinds
    std::uint32_t seed = 0;  ///< deals the board and every new tile
};

/// What parsing a level table found: the levels in file order, and one
/// text per line that was left out, naming the line and what is wrong.
struct LevelTable {
    std::vector<Level> levels;
    std::vector<std::string> errors;

    static LevelTable Parse(std::string_view csv);
};

enum class LevelState { Playing, Won, Lost };

class LevelPlay {
public:
    explicit LevelPlay(const Level& level);

    const Level& level() const noexcept { return level_; }
    const Board& board() const noexcept { return board_; }
    int score() const noexcept { return score_; }
    int movesLeft() const noexcept { return movesLeft_; }
    LevelState state() const noexcept { return state_; }

    /// Plays the swap of `a` and `b` while the level is being played: an
    /// accepted swap costs a move and adds its points, and may end the
    /// level. Refused (and changing nothing) once the level has ended.
    Board::MoveResult Play(Cell a, Cell b);

private:
    Level level_;
    Board board_;
    int score_ = 0;
    int movesLeft_ = 0;
    LevelState state_ = LevelState::Playing;
};

} // namespace Game
