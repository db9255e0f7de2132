#include "lite/core/DestroyableObjectBus.h"

#include <map>
#include <unordered_map>

#include "lite/core/ADestroyableObject.h"
#include "lite/core/FacadeContext.h"

namespace Tech::Vesk::Sys {

namespace {

struct BusState {
    static constexpr FacadeInfo Facade{"DestroyableObjectBus", FacadeLayer::Lite, FacadeThreads::Any};
    std::unordered_map<const ADestroyableObject*, std::uint64_t> objs; // identity -> registration number
    std::map<std::uint64_t, ADestroyableObject*> order;               // registration number -> object
    std::uint64_t nextNumber = 0;
};

// Never destroyed at exit: objects with static storage may leave the bus
// after every other static of this library is gone.
BusState& state() { return FacadeContext<BusState>::Get(); }

} // namespace

void DestroyableObjectBus::Add(ADestroyableObject* obj) {
    if (!obj || obj->IsDestroyed()) return;
    auto& s = state();
    auto [it, added] = s.objs.try_emplace(obj, s.nextNumber);
    if (!added) return;
    s.order.emplace(s.nextNumber++, obj);
}

void DestroyableObjectBus::Remove(const ADestroyableObject* obj) {
    if (!obj) return;
    auto& s = state();
    auto it = s.objs.find(obj);
    if (it == s.objs.end()) return;
    s.order.erase(it->second);
    s.objs.erase(it);
}

bool DestroyableObjectBus::Has(const ADestroyableObject* obj) { return obj && state().objs.count(obj) != 0; }

std::size_t DestroyableObjectBus::Count() { return state().objs.size(); }

DestroyableObjectBus::Enumerator DestroyableObjectBus::GetEnumerator() { return Enumerator(state().nextNumber); }

bool DestroyableObjectBus::Enumerator::MoveNext() {
    // Looking the next number up each step keeps the walk valid whatever the
    // objects it reaches do to the bus.
    auto& order = state().order;
    auto it = order.lower_bound(next_);
    if (it == order.end() || it->first >= end_) {
        next_ = end_;
        current_ = nullptr;
        return false;
    }
    next_ = it->first + 1;
    current_ = it->second;
    return true;
}

} // namespace Tech::Vesk::Sys
