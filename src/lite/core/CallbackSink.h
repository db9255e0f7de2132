#pragma once
// CallbackSink: the subscribing side of a CallbackList. The owner keeps the
// list, and with it the right to fire and to clear; others get a sink,
// through which they can only add and remove their own callbacks.
//
//   class Owner {
//   public:
//       static const CallbackSink<void()> CHANGED;      // game code: CHANGED.Add(cb)
//   private:
//       static CallbackList<void()>& changed();         // the owner fires this one
//   };
//   const CallbackSink<void()> Owner::CHANGED{&Owner::changed};
//
// A sink reaches its list through a function, so it can stand for a list that
// lives in a facade's context and is replaced when the context is reset. The
// function pointer is its only member: a sink is a constant, made at compile
// time.

#include <cstddef>
#include <utility>

#include "lite/core/CallbackList.h"

namespace Tech::Vesk {

template <class Sig> class CallbackSink;

template <class... A>
class CallbackSink<void(A...)> {
public:
    using List = CallbackList<void(A...)>;
    using Callback = typename List::Callback;

    /// A sink over the list that `list` returns at each call.
    constexpr explicit CallbackSink(List& (*list)()) noexcept : list_(list) {}

    /// Appends `callback`; an empty delegate is ignored.
    void Add(Callback callback) const { list_().Add(std::move(callback)); }
    /// Removes the most recently added entry equal to `callback`; returns
    /// whether one was found.
    bool Remove(const Callback& callback) const { return list_().Remove(callback); }
    bool Contains(const Callback& callback) const { return list_().Contains(callback); }
    /// Number of entries in the list.
    size_t Count() const { return list_().Count(); }
    bool Empty() const { return list_().Empty(); }

    const CallbackSink& operator+=(Callback callback) const {
        Add(std::move(callback));
        return *this;
    }
    const CallbackSink& operator-=(const Callback& callback) const {
        Remove(callback);
        return *this;
    }

private:
    List& (*list_)();
};

} // namespace Tech::Vesk
