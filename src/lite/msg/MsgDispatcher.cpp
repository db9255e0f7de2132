#include "lite/msg/MsgDispatcher.h"

#include <exception>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "lite/core/Exception.h"
#include "lite/core/ScalableList.h"
#include "lite/log/Log.h"
#include "lite/msg/FixedMsgHandler.h"
#include "lite/msg/WeakMsgHandler.h"

namespace Tech::Vesk::Msg {

namespace {

using HandlerPtr = std::shared_ptr<IMsgHandler>;
using HandlerList = Sys::ScalableList<HandlerPtr>;
using ListPtr = std::shared_ptr<HandlerList>;

// Lets the map be searched with a string_view, so a send builds no string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

} // namespace

struct MsgDispatcher::State {
    using Map = std::unordered_map<std::string, ListPtr, NameHash, std::equal_to<>>;

    // Each list is shared with the sends walking it, so a list that is
    // cleared and dropped meanwhile stays valid for them.
    Map map;
    // The map's entries in first-registration order (map nodes never move).
    std::vector<const Map::value_type*> order;
    bool isCanceled = false;

    HandlerList* find(std::string_view name) const {
        if (name.empty()) return nullptr;
        auto it = map.find(name);
        return it == map.end() ? nullptr : it->second.get();
    }

    void clear() {
        for (auto& [name, list] : map) list->Clear();
        order.clear();
        map.clear();
    }
};

MsgDispatcher::MsgDispatcher() : state_(std::make_shared<State>()) {}

// A send still walking these lists ends before its next handler.
MsgDispatcher::~MsgDispatcher() { state_->clear(); }

std::shared_ptr<IMsgHandler> MsgDispatcher::HandlerWrapper(const MsgListener& listener, bool isWeak,
                                                           const std::optional<std::string>& info) {
    if (!listener) return nullptr;
    if (isWeak) return std::make_shared<WeakMsgHandler>(listener, info);
    return std::make_shared<FixedMsgHandler>(listener, info);
}

void MsgDispatcher::AddListener(std::string_view name, const MsgListener& listener, bool isWeak,
                                std::optional<std::string> info) {
    if (!listener || name.empty() || HasListener(name, listener)) return;
    if (!state_->find(name)) {
        auto it = state_->map.emplace(std::string(name), std::make_shared<HandlerList>()).first;
        state_->order.push_back(&*it);
    }
    // The factory may be a subclass's code, so the list is looked up after it.
    HandlerPtr handler = HandlerWrapper(listener, isWeak, info);
    if (!handler) return;
    if (HandlerList* list = state_->find(name)) list->Add(std::move(handler));
}

bool MsgDispatcher::HasListener(std::string_view name, const MsgListener& listener) const {
    if (!listener) return false;
    const HandlerList* list = state_->find(name);
    if (!list) return false;
    for (const HandlerPtr& handler : *list)
        if (handler->IsSameHandler(listener)) return true;
    return false;
}

std::int32_t MsgDispatcher::ListenerCount(std::string_view name) const {
    const HandlerList* list = state_->find(name);
    return list ? list->Count() : 0;
}

void MsgDispatcher::RemoveListener(std::string_view name, const MsgListener& handler) {
    HandlerList* list = state_->find(name);
    if (!list) return;
    list->RemoveWhere([&](const HandlerPtr& entry) { return entry->IsSameHandler(handler); });
}

void MsgDispatcher::RemoveListener(std::string_view name) {
    if (HandlerList* list = state_->find(name)) list->Clear();
}

void MsgDispatcher::ClearListener() { state_->clear(); }

void MsgDispatcher::SendMsg(std::string_view name) { sendMsg(name); }

void MsgDispatcher::SendMsg(MsgData& msg) { sendMsg(msg.Name, &msg); }

void MsgDispatcher::SendMsg(MsgData* msg) {
    if (msg) sendMsg(msg->Name, msg);
}

void MsgDispatcher::SendMsg(std::string_view name, std::string_view k1, MsgValue v1) {
    MsgData msg(std::string(name), k1, std::move(v1));
    SendMsg(msg);
}

void MsgDispatcher::SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2,
                            MsgValue v2) {
    MsgData msg(std::string(name), k1, std::move(v1), k2, std::move(v2));
    SendMsg(msg);
}

void MsgDispatcher::SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2,
                            MsgValue v2, std::string_view k3, MsgValue v3) {
    MsgData msg(std::string(name), k1, std::move(v1), k2, std::move(v2), k3, std::move(v3));
    SendMsg(msg);
}

void MsgDispatcher::SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2,
                            MsgValue v2, std::string_view k3, MsgValue v3, std::string_view k4, MsgValue v4) {
    MsgData msg(std::string(name), k1, std::move(v1), k2, std::move(v2), k3, std::move(v3), k4, std::move(v4));
    SendMsg(msg);
}

void MsgDispatcher::SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2,
                            MsgValue v2, std::string_view k3, MsgValue v3, std::string_view k4, MsgValue v4,
                            std::string_view k5, MsgValue v5) {
    MsgData msg(std::string(name), k1, std::move(v1), k2, std::move(v2), k3, std::move(v3), k4, std::move(v4),
                k5, std::move(v5));
    SendMsg(msg);
}

void MsgDispatcher::CancelCurrentMsg() { state_->isCanceled = true; }

void MsgDispatcher::sendMsg(std::string_view name, MsgData* msg) {
    if (name.empty()) return;
    // Held for the whole walk: a listener may destroy this dispatcher, after
    // which `this` is not touched again.
    std::shared_ptr<State> state = state_;
    try {
        auto it = state->map.find(name);
        if (it == state->map.end()) return;
        ListPtr list = it->second;
        if (list->Count() < 1) return;
        state->isCanceled = false;
        for (auto walk = list->GetEnumerator(); walk.MoveNext();) {
            if ((msg && msg->IsCanceled) || state->isCanceled) break;
            const HandlerPtr& handler = walk.Current();
            if (!handler->Execute(msg)) list->Remove(handler);
        }
    } catch (...) {
        auto ex = std::current_exception();
        Logger::Log::Error(fmt::format("Send msg {0} error, msg={1}, exception={2}", name,
                                       msg ? msg->ToString() : std::string(), ExceptionMessage(ex)),
                           ex);
    }
}

std::string MsgDispatcher::Dump() const {
    std::string text = fmt::format("[MsgDispatcher] ({0})", state_->map.size());
    int number = 0;
    for (const State::Map::value_type* entry : state_->order) {
        const HandlerList& list = *entry->second;
        if (list.Count() < 1) continue;
        text += fmt::format("\n\t{0}> {1} : {2}", ++number, entry->first, list.Count());
        for (const HandlerPtr& handler : list) {
            text += "\n\t\t> ";
            text += handler->ToString();
            if (const auto& info = handler->Info()) {
                text += "\n\t\t\t";
                text += *info;
            }
        }
    }
    return text;
}

} // namespace Tech::Vesk::Msg
