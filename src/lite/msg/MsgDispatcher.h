#pragma once
// MsgDispatcher: for each message name, an ordered list of handlers that a
// send calls in turn, synchronously. MsgBus is one process-wide dispatcher;
// every entity is one for the messages addressed to it.
//
//   dispatcher.AddListener("Hit", MsgListener::Bind<&Board::OnHit>(board), false, "board");
//   dispatcher.SendMsg("Hit", "damage", 3);
//   dispatcher.SendMsg("Tick");                  // a null message, allocates nothing
//
// Rules of a send:
//   - handlers run in registration order over the handlers present when the
//     send began: one added meanwhile runs from the next send on; one removed
//     meanwhile (also by a nested send, or by ClearListener) is not called
//     again by any running send, since its target may already be gone;
//   - `msg->IsCanceled` or `CancelCurrentMsg()` ends the walk before the next
//     handler. The cancel flag is one per dispatcher: a send that finds
//     handlers clears it at its start, a nested send (made by a listener)
//     shares it, and it stays set after a send;
//   - a listener that throws is logged and stays registered; a weak
//     registration whose target is gone is dropped by the first send of its
//     name (ListenerCount still counts it until then).
// Listeners may register, remove, send, cancel and clear from inside a send.
// The dispatcher may even be destroyed by one of its listeners: the running
// send then ends after that listener. Registering, finding and removing a
// listener cost O(1) whatever the number of listeners under the name, and a
// send copies no reference count. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lite/msg/IMsgHandler.h"
#include "lite/msg/MsgData.h"
#include "lite/msg/MsgListener.h"

namespace Tech::Vesk::Msg {

/// Named-message dispatcher; see the file comment.
class MsgDispatcher {
public:
    MsgDispatcher();
    virtual ~MsgDispatcher();
    MsgDispatcher(const MsgDispatcher&) = delete;
    MsgDispatcher& operator=(const MsgDispatcher&) = delete;

    /// Registers `listener` under `name`, at most once per name: nothing
    /// happens for a null listener, an empty name or a listener already
    /// registered there (whatever `isWeak` and `info` say). `info` is a label
    /// shown by Dump and in error texts. A weak registration of a listener
    /// with nothing to watch (a free function, a lambda, a plain target that
    /// no shared_ptr owns) throws std::invalid_argument naming the fix, and
    /// leaves no trace.
    void AddListener(std::string_view name, const MsgListener& listener, bool isWeak = false,
                     std::optional<std::string> info = std::nullopt);
    /// Whether `listener` is registered under `name`.
    bool HasListener(std::string_view name, const MsgListener& listener) const;
    /// Whether `name` has at least one registration.
    bool HasListener(std::string_view name) const { return ListenerCount(name) > 0; }
    /// Number of registrations under `name` (dead weak ones included until
    /// the next send of `name`); 0 for an empty or unknown name.
    std::int32_t ListenerCount(std::string_view name) const;

    /// Removes the registrations of `handler` under `name`.
    void RemoveListener(std::string_view name, const MsgListener& handler);
    /// Removes every registration under `name` (the name stays known to Dump).
    void RemoveListener(std::string_view name);
    /// Removes every registration under every name, and forgets the names.
    void ClearListener();

    /// Sends a null message under `name`.
    void SendMsg(std::string_view name);
    /// Sends `msg` under `msg.Name`.
    void SendMsg(MsgData& msg);
    void SendMsg(MsgData&& msg) { SendMsg(msg); }
    /// Sends `*msg` under its name; a null pointer sends nothing.
    void SendMsg(MsgData* msg);
    /// Builds `MsgData(name, k1, v1, ...)` and sends it.
    void SendMsg(std::string_view name, std::string_view k1, MsgValue v1);
    void SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2);
    void SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
                 std::string_view k3, MsgValue v3);
    void SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
                 std::string_view k3, MsgValue v3, std::string_view k4, MsgValue v4);
    void SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
                 std::string_view k3, MsgValue v3, std::string_view k4, MsgValue v4, std::string_view k5,
                 MsgValue v5);

    /// Sets the dispatcher's cancel flag: the running send (and the sends it
    /// is nested in) call no further handler.
    void CancelCurrentMsg();

    /// "[MsgDispatcher] (<names>)", then per name with registrations
    /// "\n\t<n>> <name> : <count>" and per handler "\n\t\t> <handler>" plus
    /// "\n\t\t\t<info>" when it has one.
    std::string Dump() const;

protected:
    /// Turns a registration into a handler: null for a null listener, else a
    /// WeakMsgHandler or a FixedMsgHandler. A handler is found again (by
    /// HasListener and RemoveListener) under the identity of the listener it
    /// was made for, and its IsSameHandler confirms the match.
    virtual std::shared_ptr<IMsgHandler> HandlerWrapper(const MsgListener& listener, bool isWeak,
                                                        const std::optional<std::string>& info);

private:
    // Performs every dispatch; `msg` may be null.
    void sendMsg(std::string_view name, MsgData* msg = nullptr);

    // The registrations and the cancel flag live apart from the object, so a
    // send in progress keeps them while a listener destroys the dispatcher.
    struct State;
    class Sending;
    std::unique_ptr<State> state_;
};

} // namespace Tech::Vesk::Msg
