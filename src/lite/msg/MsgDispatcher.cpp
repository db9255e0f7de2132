#include "lite/msg/MsgDispatcher.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <typeinfo>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "lite/core/Exception.h"
#include "lite/core/ListenerCore.h"
#include "lite/core/TextHash.h"
#include "lite/log/Log.h"
#include "lite/msg/FixedMsgHandler.h"
#include "lite/msg/WeakMsgHandler.h"

namespace Tech::Vesk::Msg {

namespace {

enum class HandlerKind : std::uint8_t { Fixed, Weak, Other };

// One registration: the handler, the identity of the listener it was made
// for (what the list indexes), and how a send calls it. For the framework's
// own handlers, `call` is a copy of the delegate the handler calls, so a send
// reaches the listener without a virtual call or a visit to the handler.
struct Registration {
    MsgListener call;
    HandlerKind kind = HandlerKind::Other;
    std::shared_ptr<IMsgHandler> handler;
    DelegateKey key;
};

struct RegistrationKey {
    DelegateKey operator()(const Registration& registration) const { return registration.key; }
};

using HandlerList = ListenerCore<Registration, RegistrationKey, DelegateKeyHash>;

Registration registrationOf(std::shared_ptr<IMsgHandler> handler, DelegateKey key) {
    Registration registration{{}, HandlerKind::Other, std::move(handler), key};
    const IMsgHandler& made = *registration.handler;
    if (typeid(made) == typeid(FixedMsgHandler)) {
        registration.kind = HandlerKind::Fixed;
        registration.call = static_cast<const FixedMsgHandler&>(made).Listener();
    } else if (typeid(made) == typeid(WeakMsgHandler)) {
        registration.kind = HandlerKind::Weak;
        registration.call = static_cast<const WeakMsgHandler&>(made).Method();
    }
    return registration;
}

[[gnu::noinline]] void reportFailure(const Registration& registration, MsgData* msg, const std::exception_ptr& ex) {
    if (registration.kind == HandlerKind::Fixed)
        static_cast<const FixedMsgHandler&>(*registration.handler).ReportFailure(msg, ex);
    else
        static_cast<const WeakMsgHandler&>(*registration.handler).ReportFailure(msg, ex);
}

// Executes the registration's handler. The framework's own handlers run as
// their Execute does, on the registration's copy of their delegate; any other
// handler, or one made from a null listener, through its own Execute.
bool execute(const Registration& registration, MsgData* msg) {
    const MsgListener& call = registration.call;
    if (!call) return registration.handler->Execute(msg);
    // A weak delegate whose target is gone: a weak registration asks to be
    // dropped, a strong one (of a weak delegate) stays and calls nothing.
    if (!call.IsAlive()) return registration.kind == HandlerKind::Fixed;
    try {
        call(msg);
    } catch (...) {
        reportFailure(registration, msg, std::current_exception());
    }
    return true;
}

} // namespace

struct MsgDispatcher::State {
    using Map = TextMap<std::unique_ptr<HandlerList>>;

    Map map;
    // The map's entries in first-registration order (map nodes never move).
    std::vector<const Map::value_type*> order;
    bool isCanceled = false;
    // Sends in progress. While one runs, the lists that ClearListener drops
    // wait in `retired`, and a dispatcher destroyed by a listener leaves its
    // state (`orphaned`) to the outermost send, which deletes it.
    int sends = 0;
    bool orphaned = false;
    std::vector<std::unique_ptr<HandlerList>> retired;

    HandlerList* find(std::string_view name) const {
        if (name.empty()) return nullptr;
        auto it = map.find(name);
        return it == map.end() ? nullptr : it->second.get();
    }

    // Empties every list, which ends the walks over them, and forgets the names.
    void clear() {
        Map dropped = std::move(map);
        map.clear();
        order.clear();
        for (auto& [name, list] : dropped) {
            list->Clear();
            if (sends > 0) retired.push_back(std::move(list));
        }
    }  // the lists no send walks are released last, once the state is consistent

    // A name registered by a registration that then failed.
    void forget(std::string_view name) {
        auto it = map.find(name);
        if (it == map.end() || !it->second->Empty()) return;
        std::erase(order, &*it);
        map.erase(it);
    }
};

// Counts a send for its whole walk; the outermost one releases what sends kept.
class MsgDispatcher::Sending {
public:
    explicit Sending(State* state) : state_(state) { ++state->sends; }
    ~Sending() {
        if (--state_->sends == 0 && (state_->orphaned || !state_->retired.empty())) settle();
    }
    Sending(const Sending&) = delete;
    Sending& operator=(const Sending&) = delete;

private:
    // Out of line, so that the end of a plain send stays a decrement and a test.
    [[gnu::noinline]] void settle() {
        std::vector<std::unique_ptr<HandlerList>> retired = std::move(state_->retired);
        state_->retired.clear();
        if (state_->orphaned) delete state_;
    }  // the retired lists are released last

    State* state_;
};

MsgDispatcher::MsgDispatcher() : state_(std::make_unique<State>()) {}

MsgDispatcher::~MsgDispatcher() {
    if (state_->sends == 0) return;
    // Destroyed by one of its own listeners: end the running walks and leave
    // the state to the outermost send.
    state_->clear();
    State* orphan = state_.release();
    orphan->orphaned = true;
}

std::shared_ptr<IMsgHandler> MsgDispatcher::HandlerWrapper(const MsgListener& listener, bool isWeak,
                                                           const std::optional<std::string>& info) {
    if (!listener) return nullptr;
    if (isWeak) return std::make_shared<WeakMsgHandler>(listener, info);
    return std::make_shared<FixedMsgHandler>(listener, info);
}

void MsgDispatcher::AddListener(std::string_view name, const MsgListener& listener, bool isWeak,
                                std::optional<std::string> info) {
    if (!listener || name.empty() || HasListener(name, listener)) return;
    bool created = false;
    if (!state_->find(name)) {
        auto it = state_->map.emplace(std::string(name), std::make_unique<HandlerList>()).first;
        state_->order.push_back(&*it);
        created = true;
    }
    std::shared_ptr<IMsgHandler> handler;
    try {
        handler = HandlerWrapper(listener, isWeak, info);
    } catch (...) {
        // A refused registration leaves no trace, not even its name.
        if (created) state_->forget(name);
        throw;
    }
    if (!handler) return;
    // The factory may be a subclass's code, so the list is looked up after it.
    if (HandlerList* list = state_->find(name)) list->Append(registrationOf(std::move(handler), listener.Key()));
}

bool MsgDispatcher::HasListener(std::string_view name, const MsgListener& listener) const {
    if (!listener) return false;
    const HandlerList* list = state_->find(name);
    return list && list->AnyOf(listener.Key(), [&](const Registration& registration) {
        return registration.handler->IsSameHandler(listener);
    });
}

std::int32_t MsgDispatcher::ListenerCount(std::string_view name) const {
    const HandlerList* list = state_->find(name);
    return list ? static_cast<std::int32_t>(list->Count()) : 0;
}

void MsgDispatcher::RemoveListener(std::string_view name, const MsgListener& handler) {
    HandlerList* list = state_->find(name);
    if (!list || !handler) return;
    list->RemoveIf(handler.Key(),
                   [&](const Registration& registration) { return registration.handler->IsSameHandler(handler); });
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
    // A listener may destroy this dispatcher; after that `this` is not
    // touched again, and the state lives until the outermost send ends.
    State* state = state_.get();
    Sending sending(state);
    try {
        HandlerList* list = state->find(name);
        if (!list || list->Count() < 1) return;
        state->isCanceled = false;
        for (HandlerList::Walk walk(*list); const Registration* registration = walk.Next();) {
            if ((msg && msg->IsCanceled) || state->isCanceled) break;
            if (!execute(*registration, msg)) walk.RemoveCurrent();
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
        HandlerList& list = *entry->second;
        if (list.Count() < 1) continue;
        text += fmt::format("\n\t{0}> {1} : {2}", ++number, entry->first, list.Count());
        for (HandlerList::Walk walk(list); const Registration* registration = walk.Next();) {
            text += "\n\t\t> ";
            text += registration->handler->ToString();
            if (const auto& info = registration->handler->Info()) {
                text += "\n\t\t\t";
                text += *info;
            }
        }
    }
    return text;
}

} // namespace Tech::Vesk::Msg
