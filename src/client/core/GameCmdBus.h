#pragma once
// GameCmdBus: serialises commands per target object. Commands for one target
// run one after another, each possibly spanning frames; different targets
// progress independently. Every channel is polled once per frame on the frame
// beat (after the frame scheduler), and idle channels are dropped.

#include <memory>
#include <unordered_map>
#include <vector>

#include "client/core/GameCmd.h"
#include "client/core/GameCmdChannel.h"
#include "lite/core/ScalableList.h"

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
    /// The per-frame pass; subscribed to VeskEngine::BEAT_BY_FRAME at first use.
    static void OnFrame();

private:
    static void init();
    static GameCmdChannel* find(const void* target);

    static inline bool inited_ = false;
    static inline std::unordered_map<const void*, std::shared_ptr<GameCmdChannel>> channels;
    static inline Sys::ScalableList<std::shared_ptr<GameCmdChannel>> channelsList;
    static inline std::vector<std::shared_ptr<GameCmdChannel>> removeChannels;
};

} // namespace Tech::Vesk::Client
