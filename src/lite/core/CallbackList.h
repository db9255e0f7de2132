#pragma once
// CallbackList: an ordered list of delegates with identity.
//
// - Add appends; Remove deletes the most recently added equal entry. Both
//   cost O(1) whatever the length.
// - Fire calls the entries in subscription order. An entry added during a
//   firing is first called by the next firing. An entry removed during a
//   firing is not called again by any running firing: its target may
//   already be gone.
// - A weak entry whose target is gone is skipped and removed by the firing
//   that meets it; Count includes it until then.
// - Fire does not guard the callees: a failure propagates to the caller.
//
// The list is a ListenerCore of delegates (see there for the rules of walks).

#include <cstddef>
#include <utility>

#include "lite/core/Delegate.h"
#include "lite/core/ListenerCore.h"

namespace Tech::Vesk {

template <class Sig> class CallbackList;

template <class... A>
class CallbackList<void(A...)> {
public:
    using Callback = Delegate<void(A...)>;

    /// Appends `callback`; an empty delegate is ignored.
    void Add(Callback callback) {
        if (callback) core_.Append(std::move(callback));
    }

    /// Removes the most recently added entry equal to `callback`; returns
    /// whether one was found.
    bool Remove(const Callback& callback) { return callback && core_.RemoveLast(callback.Key()); }

    bool Contains(const Callback& callback) const { return callback && core_.Contains(callback.Key()); }

    void Clear() { core_.Clear(); }

    /// Number of entries, weak entries whose target is gone included.
    std::size_t Count() const { return core_.Count(); }
    bool Empty() const { return core_.Empty(); }

    /// Calls every entry, as described above.
    void Fire(A... args) {
        for (typename Core::Walk walk(core_); Callback* callback = walk.Next();) {
            if (!callback->IsAlive()) {
                walk.RemoveCurrent();
                continue;
            }
            (*callback)(args...);
        }
    }

    CallbackList& operator+=(Callback callback) {
        Add(std::move(callback));
        return *this;
    }
    CallbackList& operator-=(const Callback& callback) {
        Remove(callback);
        return *this;
    }

private:
    using Core = ListenerCore<Callback, DelegateKeyOf, DelegateKeyHash>;
    Core core_;
};

} // namespace Tech::Vesk
