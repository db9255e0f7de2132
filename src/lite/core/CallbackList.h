#pragma once
// CallbackList: an ordered list of delegates with identity.
//
// - Add appends; Remove deletes the most recently added equal entry.
// - Fire calls the entries in subscription order over the list as it stood
//   when the firing began: an entry added or removed during a firing takes
//   effect from the next firing. The list is copy-on-write, so a firing costs
//   no allocation; only a change made while a firing holds the old list copies.
// - Weak entries whose target is gone are skipped, and dropped at the next change.
// - Fire does not guard the callees: a failure propagates to the caller.

#include <algorithm>
#include <iterator>
#include <cstddef>
#include <memory>
#include <vector>

#include "lite/core/Delegate.h"

namespace Tech::Vesk {

template <class Sig> class CallbackList;

template <class... A>
class CallbackList<void(A...)> {
public:
    using Callback = Delegate<void(A...)>;

    /// Appends `callback`; an empty delegate is ignored.
    void Add(Callback callback) {
        if (!callback) return;
        auto& list = writable();
        list.push_back(std::move(callback));
    }

    /// Removes the most recently added entry equal to `callback`; returns
    /// whether one was found.
    bool Remove(const Callback& callback) {
        if (!Contains(callback)) return false;
        auto& list = writable();
        auto it = std::find(list.rbegin(), list.rend(), callback);
        if (it != list.rend()) list.erase(std::next(it).base());
        return true;
    }

    bool Contains(const Callback& callback) const {
        return list_ && std::find(list_->begin(), list_->end(), callback) != list_->end();
    }

    void Clear() { list_.reset(); }

    /// Number of entries, weak entries whose target is gone included.
    size_t Count() const { return list_ ? list_->size() : 0; }
    bool Empty() const { return Count() == 0; }

    /// Calls every entry of the list as it stands now.
    void Fire(A... args) const {
        if (!list_) return;
        std::shared_ptr<const std::vector<Callback>> snapshot = list_;
        for (const Callback& callback : *snapshot) {
            if (callback.IsWeak() && !callback.IsAlive()) continue;
            callback(args...);
        }
    }

    CallbackList& operator+=(Callback callback) { Add(std::move(callback)); return *this; }
    CallbackList& operator-=(const Callback& callback) { Remove(callback); return *this; }

private:
    // Copies the list when a firing (or a copy of this list) still shares it,
    // and drops weak entries whose target is gone.
    std::vector<Callback>& writable() {
        if (!list_) {
            list_ = std::make_shared<std::vector<Callback>>();
        } else if (list_.use_count() > 1) {
            list_ = std::make_shared<std::vector<Callback>>(*list_);
        }
        std::erase_if(*list_, [](const Callback& c) { return c.IsWeak() && !c.IsAlive(); });
        return *list_;
    }

    std::shared_ptr<std::vector<Callback>> list_;
};

} // namespace Tech::Vesk
