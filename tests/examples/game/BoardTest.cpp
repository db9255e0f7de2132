/*
 * Tests the rules of a match-three board without player or frames. boardWith() lays chosen tiles
 * over a base pattern that has neither a match nor a move, so the first clearing comes from the
 * placed tiles alone; the tests then read the cells, falls and points of the cascades. Tiles dealt
 * later come from a seed and may line up again, so expected results cover the cascades a test sets
 * up and not how many follow. Other tests deal whole boards and check that equal seeds and moves
 * give equal games.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Board.h"

namespace Game {

// Must stand in Game itself: gtest finds it through the namespace of Cell, and that lookup passes
// over the unnamed namespace below.
std::ostream& operator<<(std::ostream& out, const Cell& cell) { return out << "(" << cell.row << "," << cell.col << ")"; }

namespace {

using Cells = std::vector<Cell>;

// One more than the base pattern uses, so that kMark is a valid kind.
constexpr int kKinds = 6;
constexpr int kMark = 5;  // the kind the cases place; the base board uses 0..4

// A board with no run anywhere, kind (row + 2 col) mod 5, with `placed`
// tiles put over it; later tiles come from `seed`.
Board boardWith(const std::map<std::pair<int, int>, int>& placed, std::uint32_t seed = 7) {
    std::vector<std::string> rows;
    // FromRows takes the top row first, hence the countdown. Kinds step by 2 along a row and by 1
    // up a column, so equal kinds never touch: row 0 starts 0 2 4 1 3.
    for (int r = Board::kSize - 1; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < Board::kSize; ++c) {
            const auto it = placed.find({r, c});
            line += static_cast<char>('0' + (it != placed.end() ? it->second : (r + 2 * c) % 5));
        }
        rows.push_back(line);
    }
    return Board::FromRows(rows, kKinds, seed);
}

std::map<std::pair<int, int>, int> marks(const Cells& cells) {
    std::map<std::pair<int, int>, int> placed;
    for (const Cell cell : cells) placed[{cell.row, cell.col}] = kMark;
    return placed;
}

// matched is compared as a vector, so its order counts: by row from the bottom, then by column,
// with a cell shared by two runs listed once.
struct MatchCase {
    const char* name;
    Cells marked;
    Cells matched;
};

class BoardMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(BoardMatchTest, FindsEveryCellOfEveryRunOfThreeOrMoreOnce) {
    EXPECT_EQ(boardWith(marks(GetParam().marked)).FindMatches(), GetParam().matched);
}

// In GapBreaksTheRun the cell (5,2) keeps its base kind, (5 + 4) mod 5 = 4, and parts the marks.
// In CornerShared the cell (0,0) belongs to a row and a column.
INSTANTIATE_TEST_SUITE_P(
    Runs, BoardMatchTest,
    ::testing::Values(MatchCase{"None", {}, {}},
                      MatchCase{"RowOfThree", {{3, 2}, {3, 3}, {3, 4}}, {{3, 2}, {3, 3}, {3, 4}}},
                      MatchCase{"ColumnOfFour", {{1, 6}, {2, 6}, {3, 6}, {4, 6}}, {{1, 6}, {2, 6}, {3, 6}, {4, 6}}},
                      MatchCase{"CornerShared", {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}},
                      MatchCase{"AtTheTopRightEdge", {{7, 5}, {7, 6}, {7, 7}}, {{7, 5}, {7, 6}, {7, 7}}},
                      MatchCase{"GapBreaksTheRun", {{5, 0}, {5, 1}, {5, 3}}, {}},
                      MatchCase{"TwoOnly", {{2, 7}, {3, 7}}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

struct RefusedCase {
    const char* name;
    Cell a, b;
};

class BoardRefusedSwapTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(BoardRefusedSwapTest, LeavesTheBoardAsItWas) {
    Board board = boardWith({});
    const auto before = board.Rows();
    // A refused swap is told through accepted; even cells off the board throw nothing.
    const Board::MoveResult result = board.Swap(GetParam().a, GetParam().b);
    EXPECT_FALSE(result.accepted);
    EXPECT_TRUE(result.cascades.empty());
    EXPECT_EQ(result.points, 0);
    EXPECT_EQ(board.Rows(), before);
}

// NoMatch is the one case with two neighbouring cells on the board, refused because no run forms.
// The others are refused for the cells themselves.
INSTANTIATE_TEST_SUITE_P(Swaps, BoardRefusedSwapTest,
                         ::testing::Values(RefusedCase{"NoMatch", {0, 0}, {0, 1}}, RefusedCase{"TwoApart", {0, 0}, {0, 2}},
                                           RefusedCase{"Diagonal", {0, 0}, {1, 1}}, RefusedCase{"SameCell", {4, 4}, {4, 4}},
                                           RefusedCase{"OffTheBoard", {0, 7}, {0, 8}},
                                           RefusedCase{"BelowTheBoard", {0, 3}, {-1, 3}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(BoardTest, AMatchClearsItsTilesDropsTheColumnsAndDealsNewOnesAtTheTop) {
    // Swapping (1,2) down into row 0 lines up three marks at (0,0) .. (0,2).
    Board board = boardWith(marks({{0, 0}, {0, 1}, {1, 2}}));
    const Board::MoveResult result = board.Swap({1, 2}, {0, 2});
    ASSERT_TRUE(result.accepted);
    ASSERT_FALSE(result.cascades.empty());
    const Board::Cascade& first = result.cascades[0];
    EXPECT_EQ(first.cleared, (Cells{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(first.points, 3 * Board::kPointsPerTile);
    ASSERT_EQ(first.falls.size(), 3u * 7u) << "each tile of the three columns falls one cell";
    // Falls start with column 0 and its lowest moving tile.
    EXPECT_EQ(first.falls[0].from, (Cell{1, 0}));
    EXPECT_EQ(first.falls[0].to, (Cell{0, 0}));
    EXPECT_EQ(first.spawned, (Cells{{7, 0}, {7, 1}, {7, 2}}));
    // Column 2 now starts with the tile that was swapped up, then what lay above it.
    EXPECT_EQ(board.At({0, 2}), (0 + 2 * 2) % 5);
    // Read after the whole move, so these values hold as long as later cascades leave the cells
    // alone. That depends on the seed: another one may deal tiles that clear them.
    EXPECT_EQ(board.At({1, 2}), (2 + 2 * 2) % 5);
    for (int c = 0; c < 3; ++c) EXPECT_NE(board.At({7, c}), Board::kEmpty);
    EXPECT_TRUE(board.FindMatches().empty()) << "a move ends with no match left on the board";
}

TEST(BoardTest, FallenTilesThatLineUpClearAgainForDoubleThePoints) {
    // Three marks meet in row 0 at columns 1..3; the two 0s above columns 1
    // and 2 fall beside the 0 at (0,0) and make a second match.
    auto placed = marks({{0, 1}, {0, 2}, {1, 3}});
    // After the swap, row 0 reads 0 5 5 5. Once the marks are gone, these two drop by one cell and
    // row 0 starts 0 0 0.
    placed[{1, 1}] = 0;
    placed[{1, 2}] = 0;
    Board board = boardWith(placed);
    // Guards the base pattern that the second match relies on.
    ASSERT_EQ(board.At({0, 0}), 0);
    const Board::MoveResult result = board.Swap({1, 3}, {0, 3});
    ASSERT_TRUE(result.accepted);
    ASSERT_GE(result.cascades.size(), 2u);
    EXPECT_EQ(result.cascades[0].cleared, (Cells{{0, 1}, {0, 2}, {0, 3}}));
    // Three tiles at 10 points; the second round gives 3 * 10 * 2 = 60.
    EXPECT_EQ(result.cascades[0].points, 30);
    EXPECT_EQ(result.cascades[1].cleared, (Cells{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(result.cascades[1].points, 60) << "the second round counts twice";
    int sum = 0;
    // Further rounds may follow from the dealt tiles, so the total is compared with the sum and
    // not with 90.
    for (const auto& cascade : result.cascades) sum += cascade.points;
    EXPECT_EQ(result.points, sum);
}

TEST(BoardTest, ADealHasNoMatchAndAMoveAndFollowsItsSeed) {
    for (int kinds = 3; kinds <= Board::kMaxKinds; ++kinds)
        for (std::uint32_t seed : {0u, 1u, 42u, 4294967295u}) {
            const Board board(kinds, seed);
            EXPECT_TRUE(board.FindMatches().empty()) << kinds << " kinds, seed " << seed;
            EXPECT_TRUE(board.HasMove()) << kinds << " kinds, seed " << seed;
            for (const auto& row : board.Rows())
                for (char c : row) EXPECT_LT(c - '0', kinds);
            EXPECT_EQ(Board(kinds, seed).Rows(), board.Rows()) << "the same seed deals the same board";
        }
    EXPECT_NE(Board(5, 1).Rows(), Board(5, 2).Rows());
}

TEST(BoardTest, TheSameSeedAndMovesPlayTheSameGame) {
    Board one(5, 99), two(5, 99);
    for (int move = 0; move < 20; ++move) {
        // Only one board is asked for a move; the other gets the same swap, so any difference
        // would come from the tiles they deal.
        const auto [a, b] = one.FindMove();
        // Without a move FindMove gives (-1,-1), so a row of 0 or more means one was found.
        ASSERT_GE(a.row, 0) << "a board always keeps a move";
        const auto first = one.Swap(a, b);
        const auto second = two.Swap(a, b);
        EXPECT_TRUE(first.accepted);
        EXPECT_EQ(first.points, second.points);
        EXPECT_EQ(one.Rows(), two.Rows());
    }
}

TEST(BoardTest, FindMoveGivesASwapThatIsAccepted) {
    // Moving the mark at (1,2) down to (0,2) completes a run, so at least one move exists.
    Board board = boardWith(marks({{0, 0}, {0, 1}, {1, 2}}));
    const auto [a, b] = board.FindMove();
    EXPECT_TRUE(Board::Adjacent(a, b));
    EXPECT_TRUE(board.Swap(a, b).accepted);
    // FromRows takes a board without a move as it is, unlike a deal, which is expected to have
    // one.
    EXPECT_FALSE(boardWith({}).HasMove()) << "the base board has no move at all";
    EXPECT_EQ(boardWith({}).FindMove().first, (Cell{-1, -1}));
}

struct BadBoard {
    const char* name;
    std::vector<std::string> rows;
    int kinds;
};

class BoardBadInputTest : public ::testing::TestWithParam<BadBoard> {};

TEST_P(BoardBadInputTest, IsRefusedWithAReason) {
    EXPECT_THROW(Board::FromRows(GetParam().rows, GetParam().kinds, 1), std::invalid_argument);
}

// The highest digit is 4, so five kinds are needed: with 4 kinds, the digits may be 0 to 3.
const std::vector<std::string> kGood(8, "01234012");

// NotADigit has eight characters in its first row, so it is the x that counts there and not the
// length, as in ShortRow.
INSTANTIATE_TEST_SUITE_P(
    Boards, BoardBadInputTest,
    ::testing::Values(BadBoard{"TooFewRows", std::vector<std::string>(7, "01234012"), 5},
                      BadBoard{"ShortRow", {"0123401", "01234012", "01234012", "01234012", "01234012", "01234012",
                                            "01234012", "01234012"},
                               5},
                      BadBoard{"KindTooLarge", kGood, 4}, BadBoard{"TooFewKinds", kGood, 2},
                      BadBoard{"TooManyKinds", kGood, 7},
                      BadBoard{"NotADigit", {"0123401x", "01234012", "01234012", "01234012", "01234012", "01234012",
                                             "01234012", "01234012"},
                               5}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(BoardTest, ADealOfAnotherNumberOfKindsIsRefused) {
    // Two and kMaxKinds + 1 lie just outside the range that the deal test runs through.
    EXPECT_THROW(Board(2, 1), std::invalid_argument);
    EXPECT_THROW(Board(Board::kMaxKinds + 1, 1), std::invalid_argument);
}

} // namespace
} // namespace Game
