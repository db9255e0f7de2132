/*
 * Checks that swap commands for one game run one after another on the command bus. Execute queues
 * a SwapCmd for its target, and OnFrame lets the bus go on once the target reports Settled.
 * FakeGame records the swaps and leaves it to the test to say when the tiles rest.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SwapCmd.h"
#include "client/core/GameCmdBus.h"

namespace Game {
namespace {

using Tech::Vesk::Client::GameCmdBus;

// A game whose tiles fall until the test lets them settle.
class FakeGame final : public ISwapTarget {
public:
    void PlaySwap(Cell a, Cell b) override {
        played.push_back({a, b});
        // Holds back the next command until the test sets it again.
        settled = false;
    }
    bool Settled() const override { return settled; }

    std::vector<std::pair<Cell, Cell>> played;
    bool settled = true;
};

TEST(SwapCmdTest, AMoveWaitsOnTheCommandBusUntilTheTilesOfTheOneBeforeHaveSettled) {
    auto game = std::make_shared<FakeGame>();
    GameCmdBus::Execute(std::make_shared<SwapCmd>(game, Cell{0, 0}, Cell{0, 1}));
    GameCmdBus::Execute(std::make_shared<SwapCmd>(game, Cell{3, 3}, Cell{4, 3}));
    ASSERT_EQ(game->played.size(), 1u) << "the first move starts at once";
    // The first command still counts, as it ends only when its tiles have settled.
    EXPECT_EQ(GameCmdBus::CmdCount(std::static_pointer_cast<ISwapTarget>(game)), 2);

    GameCmdBus::OnFrame();
    EXPECT_EQ(game->played.size(), 1u) << "its tiles still fall";

    game->settled = true;
    GameCmdBus::OnFrame();
    ASSERT_EQ(game->played.size(), 2u);
    EXPECT_EQ(game->played[1].first, (Cell{3, 3}));
    EXPECT_EQ(game->played[1].second, (Cell{4, 3}));

    game->settled = true;
    GameCmdBus::OnFrame();
    EXPECT_EQ(GameCmdBus::CmdCount(std::static_pointer_cast<ISwapTarget>(game)), 0);
}

TEST(SwapCmdTest, AMoveForAGameThatIsGoneDoesNothing) {
    auto game = std::make_shared<FakeGame>();
    SwapCmd cmd(game, {1, 1}, {1, 2});
    EXPECT_EQ(cmd.ToString(), "SwapCmd(1,1-1,2)");
    // The command does not keep its game alive, so Target becomes null here.
    game.reset();
    EXPECT_EQ(cmd.Target(), nullptr);
    cmd.Execute();
    EXPECT_TRUE(cmd.IsEnd());
}

} // namespace
} // namespace Game
