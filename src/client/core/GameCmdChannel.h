#pragma once

#include <deque>
#include <memory>

#include "client/core/GameCmd.h"

namespace Tech::Vesk::Client {

/// The commands of one target: the one in progress and those waiting, run
/// strictly one after another.
class GameCmdChannel {
public:
    explicit GameCmdChannel(const void* targetKey) : TargetHash(targetKey) {}

    /// Queues `cmd`; an idle channel starts it at once.
    void Execute(std::shared_ptr<IGameCmd> cmd);
    /// Advances the channel; true while a command is in progress or waiting.
    bool OnFrame();
    /// Drops the waiting commands; the one in progress runs on.
    void Clear() { Queue.clear(); }

    std::shared_ptr<IGameCmd> CurrentCmd;          ///< in progress, or null
    std::deque<std::shared_ptr<IGameCmd>> Queue;   ///< waiting, oldest first
    const void* const TargetHash;                  ///< identity of the target served

private:
    void execute();
};

} // namespace Tech::Vesk::Client
