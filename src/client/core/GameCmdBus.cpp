#include "client/core/GameCmdBus.h"

#include <exception>

#include "lite/core/Exception.h"
#include "lite/core/Text.h"
#include "client/core/VeskEngine.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

void GameCmdChannel::Execute(std::shared_ptr<IGameCmd> cmd) {
    Queue.push_back(std::move(cmd));
    if (!CurrentCmd) execute();
}

bool GameCmdChannel::OnFrame() {
    execute();
    return CurrentCmd || !Queue.empty();
}

void GameCmdChannel::execute() {
    for (;;) {
        if (CurrentCmd) {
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
            auto failed = std::move(CurrentCmd);
            CurrentCmd.reset();
            Log::Error(fmt::format("Execute GameCmd error, cmd={0}, msg={1}", failed->ToString(), ExceptionMessage(ex)),
                       ex);
        }
    }
}

void GameCmdBus::init() {
    if (inited_) return;
    inited_ = true;
    VeskEngine::BEAT_BY_FRAME.Add(Delegate<void()>::Bind<&GameCmdBus::OnFrame>());
}

GameCmdChannel* GameCmdBus::find(const void* target) {
    if (!target) return nullptr;
    auto found = channels.find(target);
    return found == channels.end() ? nullptr : found->second.get();
}

void GameCmdBus::Execute(const std::shared_ptr<IGameCmd>& cmd) {
    init();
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
        channels.emplace(target.get(), created);
        channelsList.Add(std::move(created));
    }
    channel->Execute(cmd);
}

int GameCmdBus::CmdCount(const void* target) {
    init();
    GameCmdChannel* channel = find(target);
    if (!channel) return 0;
    return (channel->CurrentCmd ? 1 : 0) + static_cast<int>(channel->Queue.size());
}

std::shared_ptr<IGameCmd> GameCmdBus::GetCurrentCmd(const void* target) {
    init();
    GameCmdChannel* channel = find(target);
    return channel ? channel->CurrentCmd : nullptr;
}

void GameCmdBus::Clear(const void* target) {
    init();
    if (GameCmdChannel* channel = find(target)) channel->Clear();
}

void GameCmdBus::ClearAll() {
    init();
    for (auto& [key, channel] : channels) channel->Clear();
}

void GameCmdBus::OnFrame() {
    init();
    if (channelsList.Count() == 0) return;
    for (const auto& channel : channelsList)
        if (!channel->OnFrame()) removeChannels.push_back(channel);
    for (auto& channel : removeChannels) {
        // A command queued for this target later in the same pass made the
        // channel busy again; dropping it now would lose that command.
        if (channel->CurrentCmd || !channel->Queue.empty()) continue;
        channelsList.Remove(channel);
        channels.erase(channel->TargetHash);
    }
    removeChannels.clear();
}

} // namespace Tech::Vesk::Client
