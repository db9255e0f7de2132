/*
 * Passes the swap to its target and waits for the tiles; with the target gone, it does nothing and
 * ends at once.
 */
#include "SwapCmd.h"

namespace Game {

void SwapCmd::Execute() {
    if (auto target = target_.lock()) target->PlaySwap(a_, b_);
}

bool SwapCmd::IsEnd() {
    auto target = target_.lock();
    return !target || target->Settled();
}

std::string SwapCmd::ToString() const {
    return "SwapCmd(" + std::to_string(a_.row) + "," + std::to_string(a_.col) + "-" + std::to_string(b_.row) + "," +
           std::to_string(b_.col) + ")";
}

} // namespace Game
