#pragma once
// Event sources: typed, synchronous listener lists owned by the object that
// raises the event (namespace Tech::Vesk, for game code).
//
//   EventSource<int> scoreChanged;
//   scoreChanged.AddListener(Delegate<void(int)>::Bind<&Hud::OnScore>(hud));
//   scoreChanged.Send(42);
//
// Listeners are delegates; two are the same listener when they call the same
// operation on the same target, and a source holds each listener once. `Send`
// calls the listeners in order and logs a failing one as "Send Event Error"
// without stopping. Listeners may add, remove and clear while a send runs:
//   - a listener added during a send is first called by the next send (a
//     nested send, begun after the addition, calls it too);
//   - a listener removed during a send, or cleared away, is not called again
//     by any running send, since its target may already be gone;
//   - a weak listener whose target is gone is skipped and removed.
// Add, remove and the test for a listener cost O(1). Main thread only.

#include <exception>

#include "lite/core/Delegate.h"
#include "lite/core/ListenerCore.h"

namespace Tech::Vesk {

/// What game code sees of an event source.
class IEventSource {
public:
    virtual ~IEventSource() = default;
    /// True when at least one listener is registered.
    virtual bool Active() const = 0;
    /// Removes every listener; a running send calls none of them any more.
    virtual void Clear() = 0;
};

/// The part of an event source that does not depend on the argument types.
class EventSourceBase : public IEventSource {
protected:
    /// Logs a listener failure as "Send Event Error" with the exception.
    static void reportSendError(const std::exception_ptr& ex);
};

/// An event source whose listeners take `T...` (up to four arguments).
template <class... T>
class EventSource : public EventSourceBase {
    static_assert(sizeof...(T) <= 4, "an event carries at most four arguments");

public:
    using Handler = Delegate<void(T...)>;

    bool Active() const override { return !handlers_.Empty(); }
    void Clear() override { handlers_.Clear(); }

    /// Registers `handler` unless an equal one is registered; empty ones are ignored.
    void AddListener(const Handler& handler) {
        if (!handler || handlers_.Contains(handler.Key())) return;
        handlers_.Append(handler);
    }

    /// Removes the listener equal to `handler`; empty ones are ignored.
    void RemoveListener(const Handler& handler) {
        if (handler) handlers_.RemoveAll(handler.Key());
    }

    /// Calls every listener with the arguments, in registration order.
    void Send(T... p) {
        for (typename Handlers::Walk walk(handlers_); Handler* handler = walk.Next();) {
            if (!handler->IsAlive()) {
                walk.RemoveCurrent();
                continue;
            }
            try {
                (*handler)(p...);
            } catch (...) {
                reportSendError(std::current_exception());
            }
        }
    }

private:
    using Handlers = ListenerCore<Handler, DelegateKeyOf, DelegateKeyHash>;
    Handlers handlers_;
};

} // namespace Tech::Vesk
