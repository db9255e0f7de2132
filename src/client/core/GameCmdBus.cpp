/*
 * Runs commands one at a time per target object, while different targets proceed independently.
 * Execute finds or creates the target's channel and hands it the command, which starts at once if
 * the channel is idle. OnFrame polls the channels, moves each on when its current command ends,
 * and drops those left with nothing to do. A channel sits both in a map, for lookup by address,
 * and in a list, for the walk.
 */
#include "client/core/GameCmdBus.h"

#include <exception>
#include <unordered_map>
#include <vector>

#include "lite/core/Exception.h"
#include "lite/core/FacadeContext.h"
#include "lite/core/ScalableList.h"
#include "lite/core/Text.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

namespace {

struct GameCmdBusState {
    static constexpr FacadeInfo Facade{"GameCmdBus", FacadeLayer::Client, FacadeThreads::Main};
    std::unordered_map<const void*, std::shared_ptr<GameCmdChannel>> channels;
    Sys::ScalableList<std::shared_ptr<GameCmdChannel>> channelsList;
    std::vector<std::shared_ptr<GameCmdChannel>> removeChannels;
};

GameCmdBusState& state() { return FacadeContext<GameCmdBusState>::Get(); }

} // namespace

void GameCmdChannel::Execute(std::shared_ptr<IGameCmd> cmd) {
    Queue.push_back(std::move(cmd));
    // CurrentCmd is set before a command's Execute runs, so a command queued from inside it only
    // waits its turn.
    if (!CurrentCmd) execute();
}

bool GameCmdChannel::OnFrame() {
    execute();
    return CurrentCmd || !Queue.empty();
}

void GameCmdChannel::execute() {
    // One call can pass through several commands: with A and B queued and both ending at once, A
    // executes, the next turn clears it and executes B, and the turn after finds the queue empty.
    for (;;) {
        if (CurrentCmd) {
            // Stays true when IsEnd throws, so a failing command is dropped instead of blocking
            // its queue.
            bool ended = true;
            try {
                ended = CurrentCmd->IsEnd();
            } catch (...) {
                auto ex = std::current_exception();
                Log::Error(fmt::format("Execute Cmd.IsEnd() error, cmd={0}, msg={1}", CurrentCmd->ToString(),
                                       ExceptionMessage(ex)),
                           ex);
            }
            if (!ended) return;
            CurrentCmd.reset();
        }
        if (Queue.empty()) return;
        CurrentCmd = std::move(Queue.front());
        Queue.pop_front();
        try {
            CurrentCmd->Execute();
        } catch (...) {
            auto ex = std::current_exception();
            // Taken out of CurrentCmd so the next turn moves on rather than polling the failed
            // command, which stays alive here for the log text.
            auto failed = std::move(CurrentCmd);
            CurrentCmd.reset();
            Log::Error(fmt::format("Execute GameCmd error, cmd={0}, msg={1}", failed->ToString(), ExceptionMessage(ex)),
                       ex);
        }
    }
}

GameCmdChannel* GameCmdBus::find(const void* target) {
    auto& channels = state().channels;
    if (!target) return nullptr;
    auto found = channels.find(target);
    return found == channels.end() ? nullptr : found->second.get();
}

void GameCmdBus::Execute(const std::shared_ptr<IGameCmd>& cmd) {
    GameCmdBusState& s = state();
    if (!cmd) return;
    auto target = cmd->Target();
    if (!target) {
        Log::Error(fmt::format("Target object is null, cmd={0}", cmd->ToString()));
        return;
    }
    GameCmdChannel* channel = find(target.get());
    if (!channel) {
        auto created = std::make_shared<GameCmdChannel>(target.get());
        channel = created.get();
        s.channels.emplace(target.get(), created);
        s.channelsList.Add(std::move(created));
    }
    channel->Execute(cmd);
}

int GameCmdBus::CmdCount(const void* target) {
    GameCmdChannel* channel = find(target);
    if (!channel) return 0;
    // One running command and two queued ones give 3.
    return (channel->CurrentCmd ? 1 : 0) + static_cast<int>(channel->Queue.size());
}

std::shared_ptr<IGameCmd> GameCmdBus::GetCurrentCmd(const void* target) {
    GameCmdChannel* channel = find(target);
    return channel ? channel->CurrentCmd : nullptr;
}

void GameCmdBus::Clear(const void* target) {
    // The channel stays registered; OnFrame removes it once idle.
    if (GameCmdChannel* channel = find(target)) channel->Clear();
}

void GameCmdBus::ClearAll() {
    for (auto& [key, channel] : state().channels) channel->Clear();
}

void GameCmdBus::OnFrame() {
    GameCmdBusState& s = state();
    if (s.channelsList.Count() == 0) return;
    for (const auto& channel : s.channelsList)
        if (!channel->OnFrame()) s.removeChannels.push_back(channel);
    // Removal waits until the walk is over, so the list keeps its entries while it is iterated.
    for (auto& channel : s.removeChannels) {
        // A command queued for this target later in the same pass made the
        // channel busy again; dropping it now would lose that command.
        if (channel->CurrentCmd || !channel->Queue.empty()) continue;
        s.channelsList.Remove(channel);
        s.channels.erase(channel->TargetHash);
    }
    s.removeChannels.clear();
}

} // namespace Tech::Vesk::Client
