#pragma once
// SwapCmd: one move of the player, a swap of two neighbouring cells, as a
// command on the game's channel of the command bus. It plays the swap when
// it starts and ends once the tiles have settled, so a move made while
// tiles still fall waits its turn in the channel.

#include <memory>
#include <string>

#include "Board.h"
#include "client/core/GameCmd.h"

namespace Game {

/// What a swap command acts on: the game.
class ISwapTarget {
public:
    virtual ~ISwapTarget() = default;
    /// Plays the swap of `a` and `b`.
    virtual void PlaySwap(Cell a, Cell b) = 0;
    /// Whether every tile has come to rest.
    virtual bool Settled() const = 0;
};

class SwapCmd final : public Tech::Vesk::Client::IGameCmd {
public:
    SwapCmd(std::shared_ptr<ISwapTarget> target, Cell a, Cell b) : target_(std::move(target)), a_(a), b_(b) {}

    std::shared_ptr<void> Target() const override { return target_.lock(); }
    void Execute() override;
    bool IsEnd() override;
    /// "SwapCmd(r,c-r,c)".
    std::string ToString() const override;

private:
    std::weak_ptr<ISwapTarget> target_;
    Cell a_, b_;
};

} // namespace Game
