#pragma once
// GameCmdBus: serialises commands per target object. Commands for one target
// run one after another, each possibly spanning frames; different targets
// progress independently. The engine driver polls every channel once per
// frame (after the frame scheduler), and idle channels are dropped. Main
// thread only (checked in debug builds and in develop mode).

#include <memory>

#include "client/core/GameCmd.h"
#include "client/core/GameCmdChannel.h"

namespace Tech::Vesk::Client {

class GameCmdBus {
public:
    GameCmdBus() = delete;

    /// Hands `cmd` to its target's channel (created when missing); a command for
    /// an idle target starts inside this call. Null is ignored; a command without
    /// target is refused with an error.
    static void Execute(const std::shared_ptr<IGameCmd>& cmd);
    /// 1 for a command in progress plus the waiting ones; 0 without a channel.
    static int CmdCount(const void* target);
    static int CmdCount(const std::shared_ptr<void>& target) { return CmdCount(target.get()); }
    /// The target's command in progress, or null.
    static std::shared_ptr<IGameCmd> GetCurrentCmd(const void* target);
    static std::shared_ptr<IGameCmd> GetCurrentCmd(const std::shared_ptr<void>& target) {
        return GetCurrentCmd(target.get());
    }
    /// Drops the target's waiting commands; the one in progress runs on.
    static void Clear(const void* target);
    static void Clear(const std::shared_ptr<void>& target) { Clear(target.get()); }
    /// Drops the waiting commands of every target.
    static void ClearAll();
    /// The per-frame pass, which the engine driver runs every frame.
    static void OnFrame();

private:
    static GameCmdChannel* find(const void* target);

    // `channels`, `channelsList` and `removeChannels` live in the facade's context.
};

} // namespace Tech::Vesk::Client
