#include "lite/core/FacadeContext.h"

#include <algorithm>
#include <vector>

#include "lite/core/ThreadSafety.h"

namespace Tech::Vesk {

namespace {

struct Entry {
    FacadeLayer layer;
    void (*reset)();
};

struct Registry {
    Mutex lock;
    std::vector<Entry> entries VESK_GUARDED_BY(lock); // in the order the contexts were made
};

// Never destroyed, like the contexts it lists.
Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

} // namespace

void FacadeContexts::add(FacadeLayer layer, void (*reset)()) {
    Registry& r = registry();
    LockGuard guard(r.lock);
    r.entries.push_back({layer, reset});
}

int FacadeContexts::Count() {
    Registry& r = registry();
    LockGuard guard(r.lock);
    return static_cast<int>(r.entries.size());
}

void FacadeContexts::ResetAll() {
    std::vector<Entry> order;
    {
        Registry& r = registry();
        LockGuard guard(r.lock);
        order.assign(r.entries.rbegin(), r.entries.rend());
    }
    // Newest library first; within one, the context made last first (the
    // stable sort keeps the reversed order of making).
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return a.layer > b.layer; });
    // Outside the lock: a reset may make a context that was not made yet.
    for (const Entry& entry : order) entry.reset();
}

} // namespace Tech::Vesk
