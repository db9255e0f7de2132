#include "client/core/FrameBus.h"

#include <chrono>
#include <cstddef>
#include <exception>
#include <unordered_map>
#include <vector>

#include "client/core/VeskEngine.h"
#include "engine/Time.h"
#include "lite/core/FacadeContext.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

namespace {

using Key = const IOnFrame*;

// One live registration. `direct` is the strongly held object, called without
// going through the item; null for a weak item, which must lock its target.
struct Slot {
    std::unique_ptr<OnFrameItem> item;
    IOnFrame* direct = nullptr;
    Key key = nullptr;
};

struct Request {
    Key key = nullptr;
    std::unique_ptr<OnFrameItem> item;  // null: removal
    IOnFrame* direct = nullptr;         // as in Slot
    bool onlyIfGone = false;            // a removal for a weak item whose target died
};

struct FrameBusState {
    static constexpr FacadeInfo Facade{"FrameBus", FacadeLayer::Client, FacadeThreads::Main};

    // The live table (`OnFrameObjs`): dense slots plus an index by key, so the
    // walk is a plain loop over a vector.
    std::vector<Slot> slots;
    std::unordered_map<Key, size_t> indexOf;
    // Pending requests in order; the last one for a key wins.
    std::vector<Request> AddOrRemoveQueue;
};

FrameBusState& state() { return FacadeContext<FrameBusState>::Get(); }

// Whether a registration answers for `obj`: a strong one holds its object, so
// no other object can have its address; a weak one only while its target
// lives, and that target is `obj`.
bool answersFor(const OnFrameItem& item, const IOnFrame* direct, Key obj) {
    if (direct) return true;
    return static_cast<const WeakOnFrameItem&>(item)._ref.lock().get() == obj;
}

bool isGone(const Slot& slot) {
    return !slot.direct && static_cast<const WeakOnFrameItem&>(*slot.item)._ref.expired();
}

const Slot* find(const FrameBusState& s, Key obj) {
    auto found = s.indexOf.find(obj);
    if (found == s.indexOf.end()) return nullptr;
    const Slot& slot = s.slots[found->second];
    return answersFor(*slot.item, slot.direct, obj) ? &slot : nullptr;
}

void applyRequests(FrameBusState& s) {
    for (Request& request : s.AddOrRemoveQueue) {
        auto found = s.indexOf.find(request.key);
        if (request.item) {
            Slot slot{std::move(request.item), request.direct, request.key};
            if (found != s.indexOf.end()) {
                s.slots[found->second] = std::move(slot);
            } else {
                s.indexOf.emplace(request.key, s.slots.size());
                s.slots.push_back(std::move(slot));
            }
        } else if (found != s.indexOf.end()) {
            // The removal of a dead weak item leaves a registration that a new
            // object at the same address made since.
            if (request.onlyIfGone && !isGone(s.slots[found->second])) continue;
            // Swap with the last entry; the order between items is free.
            size_t index = found->second;
            size_t last = s.slots.size() - 1;
            if (index != last) {
                s.slots[index] = std::move(s.slots[last]);
                s.indexOf[s.slots[index].key] = index;
            }
            s.slots.pop_back();
            s.indexOf.erase(found);
        }
    }
    s.AddOrRemoveQueue.clear();
}

void queueRemoval(FrameBusState& s, const Slot& slot) {
    s.AddOrRemoveQueue.push_back({slot.key, nullptr, nullptr, isGone(slot)});
}

void runItem(FrameBusState& s, size_t index, float deltaTime, bool develop) {
    Slot& slot = s.slots[index];
    OnFrameItem& item = *slot.item;
    if (item.callTime > 0.0f) {
        item.passTime += deltaTime;
        if (item.passTime < item.callTime) return;
        // Due: the remainder is dropped, not carried over.
        item.callTime = 0.0f;
        item.passTime = 0.0f;
    }
    // The slot and the item stay in place during the call: requests it makes
    // wait in the queue.
    try {
        if (develop) {
            auto begin = std::chrono::system_clock::now();
            item.callTime = slot.direct ? slot.direct->OnFrame() : item.Execute();
            auto spent = std::chrono::system_clock::now() - begin;
            item.executeTicks +=
                std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(spent).count();
        } else {
            item.callTime = slot.direct ? slot.direct->OnFrame() : item.Execute();
        }
        if (item.callTime < 0.0f) queueRemoval(s, slot);
    } catch (...) {
        Log::Error("Execute OnFrame() Error : " + item.ToString(), std::current_exception());
        queueRemoval(s, slot);
    }
}

} // namespace

void FrameBus::Add(const std::shared_ptr<IOnFrame>& obj, bool isWeak) {
    FrameBusState& s = state();
    if (!obj) return;
    if (isWeak) s.AddOrRemoveQueue.push_back({obj.get(), std::make_unique<WeakOnFrameItem>(obj), nullptr, false});
    else s.AddOrRemoveQueue.push_back({obj.get(), std::make_unique<FixedOnFrameItem>(obj), obj.get(), false});
}

void FrameBus::Remove(const IOnFrame* obj) {
    FrameBusState& s = state();
    if (!obj) return;
    s.AddOrRemoveQueue.push_back({obj, nullptr, nullptr, false});
}

bool FrameBus::Exist(const IOnFrame* obj) {
    const FrameBusState& s = state();
    if (!obj) return false;
    if (find(s, obj)) return true;
    for (auto it = s.AddOrRemoveQueue.rbegin(); it != s.AddOrRemoveQueue.rend(); ++it)
        if (it->key == obj) return it->item && answersFor(*it->item, it->direct, obj);
    return false;
}

void FrameBus::Reset(const IOnFrame* obj, float time) {
    const Slot* slot = find(state(), obj);
    if (!slot) return;
    slot->item->callTime = time;
    slot->item->passTime = 0.0f;
}

const OnFrameItem* FrameBus::Item(const IOnFrame* obj) {
    const Slot* slot = find(state(), obj);
    return slot ? slot->item.get() : nullptr;
}

std::map<std::string, int> FrameBus::CountByType() {
    std::map<std::string, int> counts;
    for (const Slot& slot : state().slots) {
        std::string type = slot.item->TypeName();
        if (!type.empty()) ++counts[type];
    }
    return counts;
}

void FrameBus::OnFrame() {
    FrameBusState& s = state();
    if (!s.AddOrRemoveQueue.empty()) applyRequests(s);
    if (s.slots.empty()) return;
    const float deltaTime = Engine::Time::deltaTime();
    const bool develop = VeskEngine::Develop();
    // Items registered during the walk wait in the queue, so the table's size is fixed here.
    const size_t count = s.slots.size();
    for (size_t i = 0; i < count; ++i) runItem(s, i, deltaTime, develop);
}

} // namespace Tech::Vesk::Client
