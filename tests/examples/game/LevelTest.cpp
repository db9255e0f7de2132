/*
 * Checks how level table text becomes levels and error lines, and how one level is played through
 * its score, moves and state. The table tests feed literal text to Parse and compare what it kept
 * and what it reported. The play tests build a LevelPlay from id, moves, target, kinds and seed in
 * that order, ask its board for a move and hand that to Play. Asking the board keeps cell
 * coordinates out of the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Level.h"

namespace Game {
namespace {

// A swap of neighbours on `board` that makes no match.
std::pair<Cell, Cell> refusedSwap(const Board& board) {
    // Tries horizontal pairs, row by row. The bound c + 1 keeps the right-hand cell on the board.
    for (int r = 0; r < Board::kSize; ++r)
        for (int c = 0; c + 1 < Board::kSize; ++c) {
            // An accepted swap changes the board, so a fresh copy is used for every pair and the
            // caller's board stays as dealt.
            Board trial = board;
            if (!trial.Swap({r, c}, {r, c + 1}).accepted) return {{r, c}, {r, c + 1}};
        }
    // Row -1 means that no horizontal pair is refused; the caller must check for it before playing
    // the swap.
    return {{-1, -1}, {-1, -1}};
}

TEST(LevelTableTest, ReadsEveryLevelInFileOrder) {
    const LevelTable table = LevelTable::Parse("id,moves,target,kinds,seed\n"
                                               "1,10,300,5,1001\n"
                                               "\n"
                                               "7, 12 ,600,6,4294967295\n");
    // The blank line between the two levels counts neither as a level nor as an error.
    EXPECT_TRUE(table.errors.empty());
    ASSERT_EQ(table.levels.size(), 2u);
    EXPECT_EQ(table.levels[0].id, 1);
    EXPECT_EQ(table.levels[0].moves, 10);
    EXPECT_EQ(table.levels[0].target, 300);
    EXPECT_EQ(table.levels[0].kinds, 5);
    EXPECT_EQ(table.levels[0].seed, 1001u);
    EXPECT_EQ(table.levels[1].id, 7);
    EXPECT_EQ(table.levels[1].moves, 12) << "cells are trimmed";
    // 4294967295 is 2^32 - 1, which a signed 32-bit field could not hold. SeedTooLarge below is
    // one more and is refused.
    EXPECT_EQ(table.levels[1].seed, 4294967295u);
}

TEST(LevelTableTest, ColumnsMayComeInAnyOrder) {
    // The header decides where a cell goes: 9 stands under seed, 4 under moves and 2 under id.
    const LevelTable table = LevelTable::Parse("seed,kinds,target,moves,id\n9,3,50,4,2\n");
    ASSERT_EQ(table.levels.size(), 1u);
    EXPECT_EQ(table.levels[0].id, 2);
    EXPECT_EQ(table.levels[0].moves, 4);
    EXPECT_EQ(table.levels[0].seed, 9u);
}

struct BadLine {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char* name;
    const char* line;
};

class LevelTableBadLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(LevelTableBadLineTest, IsLeftOutNamingItsLine) {
    const LevelTable table =
        LevelTable::Parse(std::string("id,moves,target,kinds,seed\n1,10,300,5,1\n") + GetParam().line + "\n3,10,300,5,3\n");
    ASSERT_EQ(table.levels.size(), 2u) << "the good lines around it are kept";
    EXPECT_EQ(table.levels[0].id, 1);
    EXPECT_EQ(table.levels[1].id, 3);
    ASSERT_EQ(table.errors.size(), 1u);
    // rfind with position 0 can match only at the start, so this asks whether the error begins
    // with the text.
    EXPECT_EQ(table.errors[0].rfind("level table line 3 is left out: ", 0), 0u) << table.errors[0];
}

// RepeatedId takes id 1, which the good line before it already has; the earlier line stays and the
// later one is dropped.
INSTANTIATE_TEST_SUITE_P(Lines, LevelTableBadLineTest,
                         ::testing::Values(BadLine{"NoMoves", "2,0,300,5,1"}, BadLine{"NegativeTarget", "2,10,-5,5,1"},
                                           BadLine{"TooManyKinds", "2,10,300,7,1"}, BadLine{"TooFewKinds", "2,10,300,2,1"},
                                           BadLine{"SeedTooLarge", "2,10,300,5,4294967296"},
                                           BadLine{"NotANumber", "2,ten,300,5,1"}, BadLine{"Fraction", "2,10,300.5,5,1"},
                                           BadLine{"MissingCells", "2,10"}, BadLine{"RepeatedId", "1,10,300,5,9"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LevelTableTest, ATableWithoutAColumnHasNoLevels) {
    const LevelTable table = LevelTable::Parse("id,moves,target,seed\n1,10,300,1\n");
    EXPECT_TRUE(table.levels.empty());
    // The missing column is reported once for the table.
    ASSERT_EQ(table.errors.size(), 1u);
    EXPECT_NE(table.errors[0].find("no column \"kinds\""), std::string::npos) << table.errors[0];
    EXPECT_TRUE(LevelTable::Parse("").levels.empty());
}

TEST(LevelPlayTest, AnAcceptedSwapCostsAMoveAndAddsItsPoints) {
    // A target of 100000 is far beyond one swap's points, so the level is still being played
    // afterwards.
    LevelPlay play({1, 10, 100000, 5, 1001});
    const auto [a, b] = play.board().FindMove();
    const Board::MoveResult result = play.Play(a, b);
    ASSERT_TRUE(result.accepted);
    EXPECT_GT(result.points, 0);
    EXPECT_EQ(play.score(), result.points);
    EXPECT_EQ(play.movesLeft(), 9);
    EXPECT_EQ(play.state(), LevelState::Playing);
}

TEST(LevelPlayTest, ARefusedSwapCostsNothing) {
    LevelPlay play({1, 10, 100000, 5, 1001});
    const auto [a, b] = refusedSwap(play.board());
    ASSERT_GE(a.row, 0);
    EXPECT_FALSE(play.Play(a, b).accepted);
    EXPECT_EQ(play.movesLeft(), 10);
    EXPECT_EQ(play.score(), 0);
}

TEST(LevelPlayTest, ReachingTheTargetWinsAtOnce) {
    // With a target of 1, the first swap that scores wins.
    LevelPlay play({1, 10, 1, 5, 1001});
    const auto [a, b] = play.board().FindMove();
    ASSERT_TRUE(play.Play(a, b).accepted);
    EXPECT_EQ(play.state(), LevelState::Won);
    EXPECT_EQ(play.movesLeft(), 9) << "the moves not needed stay unused";
}

TEST(LevelPlayTest, RunningOutOfMovesShortOfTheTargetLoses) {
    LevelPlay play({1, 2, 100000, 5, 1001});
    for (int i = 0; i < 2; ++i) {
        // Checked before both moves, so the loss must come with the second one and not earlier.
        EXPECT_EQ(play.state(), LevelState::Playing);
        const auto [a, b] = play.board().FindMove();
        ASSERT_TRUE(play.Play(a, b).accepted);
    }
    EXPECT_EQ(play.state(), LevelState::Lost);
    EXPECT_EQ(play.movesLeft(), 0);
}

TEST(LevelPlayTest, AnEndedLevelTakesNoMoreSwaps) {
    LevelPlay play({1, 10, 1, 5, 1001});
    auto [a, b] = play.board().FindMove();
    ASSERT_TRUE(play.Play(a, b).accepted);
    const int score = play.score();
    const auto rows = play.board().Rows();
    // Looks for a new move on the changed board, so that the refusal comes from the level having
    // ended and not from a stale pair that no longer matches.
    std::tie(a, b) = play.board().FindMove();
    EXPECT_FALSE(play.Play(a, b).accepted);
    EXPECT_EQ(play.score(), score);
    EXPECT_EQ(play.board().Rows(), rows);
    EXPECT_EQ(play.state(), LevelState::Won);
}

TEST(LevelPlayTest, ALevelDealsFromItsSeed) {
    // Id, moves and target differ while kinds and seed agree, which shows that those three have no
    // part in the deal.
    EXPECT_EQ(LevelPlay({1, 10, 300, 5, 77}).board().Rows(), LevelPlay({2, 3, 9, 5, 77}).board().Rows());
    EXPECT_NE(LevelPlay({1, 10, 300, 5, 77}).board().Rows(), LevelPlay({1, 10, 300, 5, 78}).board().Rows());
}

} // namespace
} // namespace Game
