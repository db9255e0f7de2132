#pragma once
// Event sources: typed, synchronous listener lists owned by the object that
// raises the event (namespace Tech::Vesk, for game code).
//
//   EventSource<int> scoreChanged;
//   scoreChanged.AddListener(Delegate<void(int)>::Bind<&Hud::OnScore>(hud));
//   scoreChanged.Send(42);
//
// Listeners are delegates; two are the same listener when they call the same
// operation on the same target. `Send` calls the listeners in order and logs a
// failing one as "Send Event Error" without stopping. Changes made while a
// send is walking (add, remove, clear) are queued and applied in order when
// the outermost send of this source ends, so the list never changes under a
// walk, nested sends included. Main thread only.

#include <cstddef>
#include <exception>
#include <vector>

#include "lite/core/Delegate.h"

namespace Tech::Vesk {

/// What game code sees of an event source.
class IEventSource {
public:
    virtual ~IEventSource() = default;
    /// True when at least one listener is registered.
    virtual bool Active() const = 0;
    /// Removes every listener (at the end of the send when one is running).
    virtual void Clear() = 0;
};

/// The part of an event source that does not depend on the argument types:
/// the send guard, the clear request and the point where queued changes apply.
class EventSourceBase : public IEventSource {
public:
    void Clear() override;

protected:
    /// True while a send is walking the listeners.
    bool isLock() const { return sendDepth_ > 0; }
    bool isClear() const { return isClear_; }

    void beginSend() { ++sendDepth_; }
    /// Ends one send; the outermost one applies the queued changes.
    void endSend();
    /// Logs a listener failure as "Send Event Error" with the exception.
    static void reportSendError(const std::exception_ptr& ex);

    /// Empties the listeners and the queue and resets the clear request.
    virtual void clear() = 0;
    /// Applies the queued changes in order, or the requested clear.
    virtual void checkQueue() = 0;

    void resetClear() { isClear_ = false; }

private:
    int sendDepth_ = 0;   // sends of this source in progress (nested sends count)
    bool isClear_ = false;
};

/// A change requested during a send.
template <class... T>
struct EventQueueItem {
    Delegate<void(T...)> handler;
    bool isAdd = false; ///< true for an addition, false for a removal
};

/// An event source whose listeners take `T...` (up to four arguments).
template <class... T>
class EventSource : public EventSourceBase {
    static_assert(sizeof...(T) <= 4, "an event carries at most four arguments");

public:
    using Handler = Delegate<void(T...)>;

    bool Active() const override { return !handlers_.empty(); }

    /// Registers `handler` unless an equal one is registered; empty ones are ignored.
    void AddListener(const Handler& handler) {
        if (!handler) return;
        if (isLock()) queue_.push_back({handler, true});
        else addListener(handler);
    }

    /// Removes every listener equal to `handler`; empty ones are ignored.
    void RemoveListener(const Handler& handler) {
        if (!handler) return;
        if (isLock()) queue_.push_back({handler, false});
        else removeListener(handler);
    }

    /// Calls every listener with the arguments, in registration order.
    void Send(T... p) {
        beginSend();
        // Indexing is safe: the list does not change while a send is running.
        for (std::size_t i = 0; i < handlers_.size(); ++i) {
            const Handler& handler = handlers_[i];
            if (!handler.IsAlive()) continue;
            try {
                handler(p...);
            } catch (...) {
                reportSendError(std::current_exception());
            }
        }
        endSend();
    }

protected:
    void clear() override {
        handlers_.clear();
        queue_.clear();
        resetClear();
    }

    void checkQueue() override {
        if (isClear()) {
            clear();
            return;
        }
        // An applied change cannot start a send, so the queue stays put while we walk it.
        for (const EventQueueItem<T...>& item : queue_) {
            if (item.isAdd) addListener(item.handler);
            else removeListener(item.handler);
        }
        queue_.clear();
    }

private:
    void addListener(const Handler& handler) {
        for (const Handler& h : handlers_)
            if (h == handler) return;
        handlers_.push_back(handler);
    }

    void removeListener(const Handler& handler) { std::erase(handlers_, handler); }

    std::vector<Handler> handlers_;
    std::vector<EventQueueItem<T...>> queue_;
};

} // namespace Tech::Vesk
